#include "app/headless_runs.h"

#include "platform/headless/movie_writer.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/vector_figure.h"
#include "view/halvren_view.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr int MOVIE_FPS = 30;
// Timer ticks a second: the presentation turns its objects one step a tick.
constexpr double TICKS_PER_SECOND = 1000.0 / VIEW_TIMER_MS;

// The screen on show for dSeconds with auto-rotation on, as Enter turns it on: the first frame
// is the screen as it stood, and each later one is a frame's share of a tick's step further on.
bool WriteTurningMovie(CHeadlessHost& host, CHalvrenView& view, const std::string& path,
                       double dSeconds, std::string* pError)
{
    host.Key(VK_RETURN);
    const HeadlessFrame& frame = host.LastFrame();
    CMovieWriter movie;
    if (!movie.Open(path, frame.nWidth, frame.nHeight, MOVIE_FPS, pError))
        return false;
    const int nFrames = static_cast<int>(std::lround(dSeconds * MOVIE_FPS));
    for (int k = 0; k < nFrames; ++k)
    {
        if (k > 0)
        {
            view.AutoRotateBy(TICKS_PER_SECOND / MOVIE_FPS);
            host.Pump();
        }
        if (!movie.Add(host.LastFrame(), pError))
            return false;
    }
    return movie.Finish(pError);
}

// The screen as NAME.png, or as a vector figure NAME.svg or NAME.pdf.
bool WriteScreen(CHeadlessHost& host, CHalvrenView& view, const std::string& name,
                 const std::string& format, std::string* pError)
{
    if (format == "png")
        return WritePng(name + ".png", host.LastFrame(), view.DescribeFrame(), pError);
    // The frame as the screen shows it first: its depths say which edges are hidden.
    host.Invalidate();
    host.Pump();
    const CVisibleLines visible(view.m_nClientWidth, view.m_nClientHeight);
    view.m_onVectorText = VectorFigureText;
    view.m_onVectorLineStrip = [&visible](const CVector3* pVertices, int nCount) {
        visible.DrawStrip(pVertices, nCount);
    };
    const bool bWritten = WriteVectorFigure(
        name + "." + format, format == "svg" ? VectorFormat::Svg : VectorFormat::Pdf,
        "Halvren " + view.ScreenName(), view.m_nClientWidth, view.m_nClientHeight,
        [&host] {
            host.Invalidate();
            host.Pump();
        },
        pError);
    view.m_onVectorText = nullptr;
    view.m_onVectorLineStrip = nullptr;
    return bWritten;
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
                 bool bRandomSides, double dTurnSeconds, const std::string& format)
{
    host.SetDriver([view, dir, bRandomSides, dTurnSeconds, format](CHeadlessHost& b) {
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
        // In the format asked for; it gets no movie: nothing on it turns.
        std::string calibrationError;
        if (!WriteScreen(b, *pView, dir + "/calibration", format, &calibrationError))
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
            const std::string name = dir + "/" + pView->ScreenName();
            std::string error;
            if (!WriteScreen(b, *pView, name, format, &error) ||
                (dTurnSeconds > 0.0 &&
                 !WriteTurningMovie(b, *pView, name + ".mp4", dTurnSeconds, &error)))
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
