#include "presentation/start_options.h"

#include "app/resource.h"
#include "presentation/parameters_dialog.h"
#include "view/halvren_view.h"

StartOptions& CurrentStartOptions()
{
    static StartOptions options;
    return options;
}

void ApplyStartOptions(CWnd* pMainWnd)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(pMainWnd);
    auto* pView = pFrame ? dynamic_cast<CHalvrenView*>(pFrame->GetActiveView()) : nullptr;
    if (!pView)
        return;
    const StartOptions& options = CurrentStartOptions();
    if (options.bSetupGiven)
        pView->ApplyParameters(AsShownInFields(options.setup));
    if (options.bOpenParameters)
        pView->Host().Post([pView] { pView->OnParameters(); });
}
