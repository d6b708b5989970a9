// A whole program on the headless host: the host and the application with its view, started
// the way the program starts.
#pragma once

#include "app/halvren_app.h"
#include "platform/headless/headless_host.h"
#include "view/halvren_view.h"

#include <GL/gl.h>

#include <functional>
#include <memory>

// The start options of the sessions that a test makes without options of its own: the command
// line of the program under test.
inline StartOptions& TestStartOptions()
{
    static StartOptions options;
    return options;
}

class HeadlessSession
{
public:
    // 'prepare' runs on the host before the program starts (to queue dialog answers). 'args'
    // holds at most the document named on the command line.
    explicit HeadlessSession(const HeadlessOptions& options = HeadlessOptions(),
                             std::vector<std::string> args = {},
                             const std::function<void(CHeadlessHost&)>& prepare = nullptr,
                             const StartOptions& start = TestStartOptions())
        : HeadlessSession(std::make_unique<CHeadlessHost>(options), std::move(args), prepare, start)
    {
    }
    // On a host of the test's own making (one that watches some of the calls).
    explicit HeadlessSession(std::unique_ptr<CHeadlessHost> host,
                             std::vector<std::string> args = {},
                             const std::function<void(CHeadlessHost&)>& prepare = nullptr,
                             const StartOptions& start = TestStartOptions())
        : m_pHost(std::move(host))
    {
        if (prepare)
            prepare(*m_pHost);
        m_pApp = std::make_unique<CHalvrenApp>(
            *m_pHost, m_pHost->OpenSettings(kSettingsCompany, kAppName), start);
        m_pHost->Attach(m_pApp.get());
        const std::string document = args.empty() ? std::string() : args.front();
        m_bStarted = m_pApp->InitInstance(document) != FALSE;
        m_pHost->Pump();
    }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;
    ~HeadlessSession()
    {
        m_pApp->OnClose();
        m_pHost->Attach(nullptr);
        m_pApp.reset();
        m_pHost.reset();
    }

    bool Started() const { return m_bStarted; }
    CHeadlessHost& Host() { return *m_pHost; }
    CHalvrenApp& App() { return *m_pApp; }
    CMainFrame* Frame() const { return m_pApp->View() ? &m_pApp->Frame() : nullptr; }
    CHalvrenView* View() const { return m_pApp->View(); }

private:
    std::unique_ptr<CHeadlessHost> m_pHost;
    std::unique_ptr<CHalvrenApp> m_pApp;
    bool m_bStarted = false;
};

namespace scene_test
{
// What the paint handler does around a scene: a cleared frame, then the drawing, then the swap;
// the frame as the host received it.
inline HeadlessFrame Render(HeadlessSession& session,
                            const std::function<void(CHalvrenView*)>& draw)
{
    CHalvrenView* v = session.View();
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(v);
    v->Host().SwapBuffers();
    return session.Host().LastFrame();
}
} // namespace scene_test
