// The baseline of the desktop benchmarks: the least a wxWidgets program must do to show what
// Halvren shows at start, a full-screen OpenGL window, double-buffered with a depth buffer,
// painted by clearing it to one colour and swapping. It uses the same toolkit, GTK, GLX and
// OpenGL driver as Halvren and nothing else: no fonts, no data, no framework of our own.
//
//   halvren_bench_minimal                   paints once (and again when the window asks)
//   halvren_bench_minimal --repaint-ms N    repaints on a wxTimer every N ms, as Halvren's view
//                                           repaints on its 100 ms timer
//   halvren_bench_minimal --draw-kinds      draws, after the clear, one primitive of each kind
//                                           Halvren's frames hold, in its state: a lit
//                                           triangle, smoothed blended lines 2 px wide, 3 px
//                                           points, an unlit white triangle (its text). It tells
//                                           the driver memory that drawing such frames at all
//                                           costs from what Halvren's own frames add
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
    Canvas(wxWindow* pParent, const wxGLAttributes& attributes, bool bDrawKinds)
        : wxGLCanvas(pParent, attributes, wxID_ANY), m_bDrawKinds(bDrawKinds)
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
        if (m_bDrawKinds)
            DrawKinds();
        SwapBuffers();
    }

    // Halvren's fixed state (its InitGL) and one primitive of each kind it draws.
    static void DrawKinds()
    {
        static const float light[] = {5,    5,    50,   1, 0.5f, 0.5f, 0.5f, 1,
                                      0.3f, 0.3f, 0.3f, 1, 0.2f, 0.2f, 0.2f, 1};
        static const float material[] = {0.5f, 0.5f, 0.5f, 1,    0.8f, 0.8f, 0.8f,
                                         1,    0.7f, 0.7f, 0.7f, 1,    1};
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glLineWidth(2.0f);
        glLightfv(GL_LIGHT1, GL_POSITION, light);
        glLightfv(GL_LIGHT1, GL_AMBIENT, light + 4);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, light + 8);
        glLightfv(GL_LIGHT1, GL_SPECULAR, light + 12);
        glEnable(GL_LIGHT1);
        glMaterialfv(GL_FRONT, GL_AMBIENT, material);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, material + 4);
        glMaterialfv(GL_FRONT, GL_SPECULAR, material + 8);
        glMaterialfv(GL_FRONT, GL_SHININESS, material + 12);

        glEnable(GL_LIGHTING);
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        glVertex3f(-0.9f, -0.9f, 0);
        glVertex3f(-0.5f, -0.9f, 0);
        glVertex3f(-0.7f, -0.5f, 0);
        glEnd();
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        glVertex3f(-0.4f, -0.9f, 0);
        glVertex3f(0.0f, -0.5f, 0);
        glEnd();
        glPointSize(3.0f);
        glBegin(GL_POINTS);
        glVertex3f(0.1f, -0.7f, 0);
        glVertex3f(0.2f, -0.7f, 0);
        glEnd();
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        glVertex3f(0.3f, -0.9f, 0);
        glVertex3f(0.7f, -0.9f, 0);
        glVertex3f(0.5f, -0.5f, 0);
        glEnd();
    }

    std::unique_ptr<wxGLContext> m_pContext;
    bool m_bDrawKinds = false;
};

class MinimalApp : public wxApp
{
public:
    bool OnInit() override
    {
        long repaintMs = 0;
        bool bDrawKinds = false;
        for (int i = 1; i < argc; ++i)
        {
            if (argv[i] == "--repaint-ms" && i + 1 < argc)
                argv[i + 1].ToLong(&repaintMs);
            bDrawKinds |= argv[i] == "--draw-kinds";
        }

        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Halvren baseline");
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        auto* pCanvas = new Canvas(pFrame, attributes, bDrawKinds);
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
