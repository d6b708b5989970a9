// The baseline of the desktop benchmarks: the least a wxWidgets program must do to show what
// Halvren shows at start, a full-screen OpenGL window, double-buffered with a depth buffer,
// painted by clearing it to one colour and swapping. It uses the same toolkit, GTK, GLX and
// OpenGL driver as Halvren and nothing else: no fonts, no data, no framework of our own.
//
//   halvren_bench_minimal                   paints once (and again when the window asks)
//   halvren_bench_minimal --repaint-ms N    repaints on a wxTimer every N ms, as Halvren's view
//                                           repaints on its 100 ms timer
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

namespace
{
class Canvas : public wxGLCanvas
{
public:
    Canvas(wxWindow* pParent, const wxGLAttributes& attributes)
        : wxGLCanvas(pParent, attributes, wxID_ANY)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &Canvas::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (!m_pContext)
            m_pContext = std::make_unique<wxGLContext>(this);
        m_pContext->SetCurrent(*this);
        const wxSize size = GetClientSize() * GetContentScaleFactor();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.0f, 0.25f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapBuffers();
    }

    std::unique_ptr<wxGLContext> m_pContext;
};

class MinimalApp : public wxApp
{
public:
    bool OnInit() override
    {
        long repaintMs = 0;
        for (int i = 1; i + 1 < argc; ++i)
            if (argv[i] == "--repaint-ms")
                argv[i + 1].ToLong(&repaintMs);

        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Halvren baseline");
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        auto* pCanvas = new Canvas(pFrame, attributes);
        pFrame->ShowFullScreen(true);
        pFrame->Show();
        if (repaintMs > 0)
        {
            m_timer.Bind(wxEVT_TIMER, [pCanvas](wxTimerEvent&) { pCanvas->Refresh(false); });
            m_timer.Start(static_cast<int>(repaintMs));
        }
        return true;
    }

    int OnExit() override
    {
        m_timer.Stop();
        return wxApp::OnExit();
    }

private:
    wxTimer m_timer;
};
} // namespace

wxIMPLEMENT_APP(MinimalApp);
