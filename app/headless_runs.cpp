#include "app/headless_runs.h"

#include "view/halvren_view.h"

#include <algorithm>
#include <iostream>

namespace
{
std::string ScreenName(const CHalvrenView& view)
{
    switch (view.m_nMode)
    {
    case MODE_TITLE_1:
        return "title-1.png";
    case MODE_TITLE_2:
        return "title-2.png";
    case MODE_SET_1:
    {
        // As many digits as the count needs, at least two.
        const std::string count = std::to_string(view.m_arrTrials.size());
        std::string number = std::to_string(view.m_nTrial + 1);
        const std::size_t width = std::max<std::size_t>(2, count.size());
        if (number.size() < width)
            number.insert(0, width - number.size(), '0');
        return "trial-" + number + ".png";
    }
    default:
        return "real-" + std::to_string(view.m_nExample + 1) + ".png";
    }
}
} // namespace

void DriveScript(CHeadlessHost& host, const MainViewOf& view, std::vector<ScriptStep> steps)
{
    // Answers before any other step are for the dialogs of the start (the subject dialog of
    // --trials or --open): they are queued before the program starts, as a person would type
    // into those dialogs first.
    const auto first = std::find_if(steps.begin(), steps.end(), [](const ScriptStep& step) {
        return step.kind != ScriptStep::DialogAnswer && step.kind != ScriptStep::FileAnswer;
    });
    PlayScript(host, std::vector<ScriptStep>(steps.begin(), first), nullptr, std::cerr);
    steps.erase(steps.begin(), first);
    host.SetDriver([view, steps = std::move(steps)](CHeadlessHost& h) {
        const SnapshotText describe = [view] {
            CHalvrenView* pView = view();
            return pView ? pView->DescribeFrame() : PngText();
        };
        if (PlayScript(h, steps, describe, std::cerr) != 0)
            h.Quit(1);
    });
}

void DriveRender(CHeadlessHost& host, const MainViewOf& view, const std::string& dir,
                 bool bRandomSides)
{
    host.SetDriver([view, dir, bRandomSides](CHeadlessHost& b) {
        CHalvrenView* pView = view();
        if (!pView)
        {
            b.Quit(1);
            return;
        }
        if (bRandomSides && !pView->m_bRandomSides)
        {
            pView->m_bRandomSides = true;
            pView->MakeSideFlags();
        }
        const int cx = pView->m_nClientWidth / 2;
        const int cy = pView->m_nClientHeight / 2;
        // The calibration screen first, over the "DEMO 1" card, and the set-up left as it was.
        pView->BeginCalibration();
        b.Invalidate();
        b.Pump();
        std::string calibrationError;
        if (!WritePng(dir + "/calibration.png", b.LastFrame(), pView->DescribeFrame(),
                      &calibrationError))
        {
            std::cerr << "halvren: " << calibrationError << '\n';
            b.Quit(1);
            return;
        }
        pView->EndCalibration(false);
        // Each screen once: paint, write, step on; the step after the last example closes.
        for (int guard = 0; guard < 100000 && !b.QuitPosted(); ++guard)
        {
            b.Invalidate();
            b.Pump();
            const std::string path = dir + "/" + ScreenName(*pView);
            std::string error;
            if (!WritePng(path, b.LastFrame(), pView->DescribeFrame(), &error))
            {
                std::cerr << "halvren: " << error << '\n';
                b.Quit(1);
                return;
            }
            b.MouseDown(cx, cy, true);
            b.MouseUp(cx, cy, true);
        }
    });
}
