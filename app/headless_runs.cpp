#include "app/headless_runs.h"

#include "view/halvren_view.h"

#include <algorithm>
#include <iostream>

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
        // Each screen once: paint, write, step on; the step after the last example closes.
        for (int guard = 0; guard < 100000 && !b.QuitPosted(); ++guard)
        {
            b.Invalidate();
            b.Pump();
            const std::string path = dir + "/" + pView->ScreenName() + ".png";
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
