// A whole program on the headless backend: the backend, the application object, its document
// template, main frame and view, started the way the program starts.
#pragma once

#include "app/halvren_app.h"
#include "app/main_frame.h"
#include "platform/headless/headless_backend.h"
#include "view/halvren_view.h"

#include <functional>
#include <memory>

class HeadlessSession
{
public:
    // 'prepare' runs on the backend before the program starts (to queue dialog answers).
    explicit HeadlessSession(const HeadlessOptions& options = HeadlessOptions(),
                             std::vector<std::string> args = {},
                             const std::function<void(CHeadlessBackend&)>& prepare = nullptr)
        : HeadlessSession(std::make_unique<CHeadlessBackend>(options), std::move(args), prepare)
    {
    }
    // On a backend of the test's own making (one that watches some of the calls).
    explicit HeadlessSession(std::unique_ptr<CHeadlessBackend> backend,
                             std::vector<std::string> args = {},
                             const std::function<void(CHeadlessBackend&)>& prepare = nullptr)
    {
        m_pBackend = backend.get();
        SetBackend(std::move(backend));
        if (prepare)
            prepare(*m_pBackend);
        m_pApp = std::make_unique<CHalvrenApp>();
        m_pApp->SetCommandLine(std::move(args));
        m_bStarted = m_pApp->InitInstance() != FALSE;
        m_pBackend->Pump();
    }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;
    ~HeadlessSession()
    {
        if (CDocTemplate* pTemplate = m_pApp->GetDocTemplate())
            pTemplate->CloseAllDocuments();
        m_pApp.reset();
        ResetBackend();
    }

    bool Started() const { return m_bStarted; }
    CHeadlessBackend& Backend() { return *m_pBackend; }
    CHalvrenApp& App() { return *m_pApp; }
    CMainFrame* Frame() const { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
    CHalvrenView* View() const
    {
        CMainFrame* pFrame = Frame();
        return pFrame ? dynamic_cast<CHalvrenView*>(pFrame->GetActiveView()) : nullptr;
    }

private:
    CHeadlessBackend* m_pBackend = nullptr;
    std::unique_ptr<CHalvrenApp> m_pApp;
    bool m_bStarted = false;
};
