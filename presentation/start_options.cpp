/*
 * Applies the set-up at once and posts calibration, then the parameters dialog, to run later.
 */
#include "presentation/start_options.h"

#include "presentation/parameters_dialog.h"
#include "view/halvren_view.h"

void ApplyStartOptions(CHalvrenView& view, const StartOptions& options)
{
    if (options.bSetupGiven)
        view.ApplyParameters(AsShownInFields(options.setup));
    // The posted call holds only a pointer, so the view must outlive it.
    if (options.bCalibrate)
        view.Host().Post([pView = &view] { pView->BeginCalibration(); });
    if (options.bOpenParameters)
        view.Host().Post([pView = &view] { pView->OnParameters(); });
}
