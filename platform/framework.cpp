/*
 * Implements a small framework of windows, documents, templates, dialogs and an application on top
 * of the backend that GetBackend returns. A message enters through CWnd::SendMessage and
 * WindowProc, is offered to the class's OnWndMsg, and falls back to DefWindowProc. A template
 * makes the document, then the frame, and the frame's WM_CREATE makes the view; closing the frame
 * ends with the document being deleted. The application pointer, the resource table, the capture
 * window and the set of live windows are shared state. The backend must be set before a window is
 * made, and the resources before the templates and frames that read their strings.
 */
#include "platform/framework.h"

#include "platform/message_queue.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"
#include "platform/safe_write.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <unordered_set>

namespace
{
// Set by the CWinApp constructor. It is tested for null before use, because windows and documents
// can exist without an application.
CWinApp* g_pApp = nullptr;
// Borrowed, not copied: the table has to stay alive while lookups are made, and
// AfxFindAccelerators hands out pointers into it.
const ResourceTable* g_pResources = nullptr;
// The window holding the mouse capture. DestroyWindow clears it, so it never keeps pointing to a
// window that has been taken down.
CWnd* g_pCapture = nullptr;

// The windows between Create and the end of DestroyWindow, by address. Code that holds a bare
// pointer can ask IsLive first, since the address is only looked up here and not followed.
std::unordered_set<const CWnd*>& LiveWindows()
{
    static std::unordered_set<const CWnd*> windows;
    return windows;
}

// The text after the last slash: "/a/b.txt" gives "b.txt". A path without a slash comes back
// whole, and one that ends in a slash gives an empty title.
std::string FileTitle(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Resources

void AfxSetResources(const ResourceTable* pResources) { g_pResources = pResources; }

// The first entry with the id wins. An unknown id and an absent table both give an empty string,
// so callers such as OnUpdateFrameTitle test for empty and fall back.
std::string AfxLoadString(UINT nID)
{
    if (!g_pResources)
        return {};
    for (const auto& [id, text] : g_pResources->strings)
        if (id == nID)
            return text;
    return {};
}

const std::vector<ACCEL>* AfxFindAccelerators(UINT nID)
{
    if (!g_pResources)
        return nullptr;
    for (const auto& [id, table] : g_pResources->accelerators)
        if (id == nID)
            return &table;
    return nullptr;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (!g_pResources)
        return FALSE;
    for (const auto& [id, items] : g_pResources->menus)
        if (id == nIDResource)
        {
            Attach(items);
            return TRUE;
        }
    return FALSE;
}

// The modifiers must match exactly, so an entry for Ctrl+O does not answer Ctrl+Shift+O. The first
// matching entry wins, and 0 means that none matched, so 0 cannot serve as a command id in a
// table.
UINT TranslateAccelerator(const std::vector<ACCEL>& table, UINT vk, bool bShift, bool bControl,
                          bool bAlt)
{
    for (const ACCEL& a : table)
    {
        if (a.key != vk)
            continue;
        if (((a.fVirt & FSHIFT) != 0) != bShift || ((a.fVirt & FCONTROL) != 0) != bControl ||
            ((a.fVirt & FALT) != 0) != bAlt)
            continue;
        return a.cmd;
    }
    return 0;
}

bool CCmdTarget::OnCmdMsg(UINT /*nID*/) { return false; }

// ---------------------------------------------------------------------------------------------
// CWnd

CWnd::CWnd() = default;

// m_bDestructing is set before DestroyWindow, so a DeleteWhenIdle reached from there returns
// without a second delete. Virtual calls made here reach CWnd's own versions, because the derived
// part is already gone: a window whose class must handle WM_DESTROY has to be destroyed before its
// object is deleted.
CWnd::~CWnd()
{
    m_bDestructing = true;
    if (m_bHasWindow)
        DestroyWindow();
    LiveWindows().erase(this);
}

// Accepts null and pointers to objects already freed, because the address is only compared with
// those in the set.
bool CWnd::IsLive(const CWnd* pWnd) { return pWnd && LiveWindows().count(pWnd) != 0; }

BOOL CWnd::PreCreateWindow(CREATESTRUCT& /*cs*/) { return TRUE; }

// The parent, style and name are read back from cs after PreCreateWindow, so that its changes
// count. The window joins the live set and its parent's children before the native window is made,
// because WM_CREATE arrives during CreateNativeWindow and its handler may already post messages,
// which PostMessage accepts only for live windows.
BOOL CWnd::Create(CWnd* pParent, DWORD dwStyle, const std::string& strName, const RECT& rect)
{
    CREATESTRUCT cs;
    cs.pParent = pParent;
    cs.style = dwStyle;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.strName = strName;
    // Asked before anything is registered, so a refusal leaves nothing to undo.
    if (!PreCreateWindow(cs))
        return FALSE;
    m_pParent = cs.pParent;
    m_dwStyle = cs.style;
    m_strText = cs.strName;
    LiveWindows().insert(this);
    if (m_pParent)
        m_pParent->m_children.push_back(this);
    if (!GetBackend()->CreateNativeWindow(this, cs))
    {
        // Undoes the registration. If WM_CREATE was already sent, m_bHasWindow is true and the
        // full teardown runs; otherwise the object is only unlinked. PostNcDestroy may delete the
        // object, so no member is touched after this.
        DestroyWindow();
        return FALSE;
    }
    if (m_dwStyle & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// m_bHasWindow goes true before the message is sent, so that a WM_CREATE handler can use calls
// that do nothing without a window. CFrameWnd::OnCreate depends on this when it asks for the
// client area to size its view.
LRESULT CWnd::SendCreate(CREATESTRUCT& cs)
{
    m_bHasWindow = true;
    return SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
}

// Without a native window this sends no message and returns FALSE, but still takes the object out
// of its parent's children and the live set. A failed Create relies on that branch.
BOOL CWnd::DestroyWindow()
{
    if (!m_bHasWindow)
    {
        if (m_pParent)
        {
            auto& siblings = m_pParent->m_children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        }
        LiveWindows().erase(this);
        return FALSE;
    }
    // The window itself hears WM_DESTROY first, then its children, while all of them still
    // exist; only then do the native windows go.
    SendMessage(WM_DESTROY);
    // A copy, because each child removes itself from m_children as it is destroyed. The IsLive
    // test skips a child that went away while an earlier one was being destroyed.
    const std::vector<CWnd*> children = m_children;
    for (CWnd* pChild : children)
        if (IsLive(pChild))
            pChild->DestroyWindow();
    if (g_pCapture == this)
        g_pCapture = nullptr;
    GetBackend()->DestroyNativeWindow(this);
    m_bHasWindow = false;
    m_bVisible = false;
    if (m_pParent)
    {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    LiveWindows().erase(this);
    // Has to stay the last step: it may delete the object, so nothing after it may read a member.
    PostNcDestroy();
    return TRUE;
}

// Pushes the message on a stack so that Default can find it again; with nested sends, each handler
// sees its own message on top. The depth counts the calls now running on this object. The result
// is a local, so it can still be returned after the object has deleted itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    ++m_nDispatchDepth;
    m_messageStack.push_back({message, wParam, lParam});
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    m_messageStack.pop_back();
    // A handler may have destroyed its own window (a frame closing itself): the object goes
    // once the outermost of its handlers has returned.
    if (--m_nDispatchDepth == 0 && m_bDeletePending)
        delete this;
    return result;
}

// Deletes at once when no message of this window is being handled, and otherwise leaves a mark for
// WindowProc. A call made while WM_CLOSE is handled at depth 1 sets the mark, and the object goes
// when that WindowProc brings the depth to 0. The object must have been made with new.
void CWnd::DeleteWhenIdle()
{
    if (m_bDestructing)
        return;
    if (m_nDispatchDepth > 0)
        m_bDeletePending = true;
    else
        delete this;
}

// True means the message was handled and *pResult is set; false sends WindowProc on to
// DefWindowProc. Derived classes take the messages they know and pass the rest here, which keeps
// WM_CLOSE working for them.
bool CWnd::OnWndMsg(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* pResult)
{
    if (message == WM_CLOSE)
    {
        OnClose();
        *pResult = 0;
        return true;
    }
    return false;
}

// Default resends the WM_CLOSE being handled to DefWindowProc, which destroys the window. Called
// with no message in progress, it does nothing.
void CWnd::OnClose() { Default(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

// Refused before Create and after DestroyWindow, so the queue takes no new message for a window
// that is not live.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsLive(this))
        return FALSE;
    MessageQueue::Post(this, message, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::Default()
{
    if (m_messageStack.empty())
        return 0;
    // Copied out of the stack, because handling it can send further messages, which push and pop
    // entries there.
    const CurrentMessage m = m_messageStack.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    // A window without a paint handler of its own is still validated, so that the request for a
    // paint counts as answered.
    case WM_PAINT:
        GetBackend()->Validate(this);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void CWnd::Invalidate(BOOL bErase)
{
    if (m_bHasWindow)
        GetBackend()->Invalidate(this, bErase != FALSE);
}

// The backend's Invalidate takes no rectangle, so the whole client area is repainted whatever part
// was named.
void CWnd::InvalidateRect(const RECT* /*pRect*/, BOOL bErase) { Invalidate(bErase); }

void CWnd::ValidateRect(const RECT* /*pRect*/)
{
    if (m_bHasWindow)
        GetBackend()->Validate(this);
}

void CWnd::UpdateWindow()
{
    if (m_bHasWindow)
        GetBackend()->UpdateWindow(this);
}

// A return of 0 means failure, so a timer with id 0 reports 1 on success. The backend still knows
// that timer as 0, and KillTimer has to be given the id that was passed in, not the one returned.
UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, void* /*lpfnTimer*/)
{
    if (!m_bHasWindow)
        return 0;
    return GetBackend()->SetTimer(this, nIDEvent, nElapse) ? std::max(nIDEvent, 1u) : 0;
}

BOOL CWnd::KillTimer(UINT nIDEvent)
{
    return m_bHasWindow && GetBackend()->KillTimer(this, nIDEvent);
}

CWnd* CWnd::SetCapture()
{
    CWnd* pPrevious = g_pCapture;
    g_pCapture = this;
    GetBackend()->SetCapture(this);
    return pPrevious;
}

CWnd* CWnd::GetCapture() { return g_pCapture; }

BOOL ReleaseCapture()
{
    g_pCapture = nullptr;
    GetBackend()->ReleaseCapture();
    return TRUE;
}

// The rectangle is zeroed first, so a window without a native window reports an empty one rather
// than leaving the caller's values in place.
void CWnd::GetClientRect(RECT* pRect) const
{
    *pRect = RECT{};
    if (m_bHasWindow)
        GetBackend()->GetClientRect(this, pRect);
}

void CWnd::GetWindowRect(RECT* pRect) const
{
    *pRect = RECT{};
    if (m_bHasWindow)
        GetBackend()->GetWindowRect(this, pRect);
}

BOOL CWnd::SetWindowPos(const CWnd* /*pInsertAfter*/, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_bHasWindow)
        return FALSE;
    GetBackend()->SetWindowPos(this, x, y, cx, cy, nFlags);
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked. FALSE
// therefore also covers a window that has no native window.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    const bool bWasVisible = m_bVisible;
    if (!m_bHasWindow)
        return FALSE;
    m_bVisible = nCmdShow != SW_HIDE;
    m_nShowCmd = nCmdShow;
    if (m_bVisible)
        m_dwStyle |= WS_VISIBLE;
    else
        m_dwStyle &= ~WS_VISIBLE;
    // WS_MAXIMIZE changes only for these two commands; SW_SHOW and SW_HIDE leave it as it was, so
    // hiding and showing again does not lose the maximised state.
    if (nCmdShow == SW_SHOWMAXIMIZED)
        m_dwStyle |= WS_MAXIMIZE;
    else if (nCmdShow == SW_SHOWNORMAL)
        m_dwStyle &= ~WS_MAXIMIZE;
    GetBackend()->ShowWindow(this, nCmdShow);
    return bWasVisible ? TRUE : FALSE;
}

// The text is kept even when there is no native window yet, but a later Create replaces it with
// the name it is given.
void CWnd::SetWindowText(const std::string& text)
{
    m_strText = text;
    if (m_bHasWindow)
        GetBackend()->SetWindowText(this, text);
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    m_pMenu = pMenu;
    if (m_bHasWindow)
        GetBackend()->SetMenu(this, pMenu);
    return TRUE;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    m_bAcceptFiles = bAccept != FALSE;
    if (m_bHasWindow)
        GetBackend()->DragAcceptFiles(this, m_bAcceptFiles);
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT nType)
{
    const std::string title =
        caption.empty() ? (g_pApp ? g_pApp->m_pszAppName : std::string()) : caption;
    return GetBackend()->MessageBox(this, text, title, nType);
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParent,
                          CCreateContext* pContext)
{
    // The string resource holds fields separated by newlines, and the first is the window title.
    // Without a newline, find returns npos and the whole string is kept.
    std::string title = AfxLoadString(nIDResource);
    title = title.substr(0, title.find('\n'));
    if (const std::vector<ACCEL>* pAccel = AfxFindAccelerators(nIDResource))
        m_accelerators = *pAccel;
    // Has to be in place before Create, which raises WM_CREATE before it returns: OnCreate reads
    // the view class and the document from it.
    m_pCreateContext = pContext;
    const int cxScreen = GetBackend()->GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = GetBackend()->GetSystemMetrics(SM_CYSCREEN);
    // Centred, at three quarters of the screen each way: 1920 x 1080 gives left 240, top 135,
    // right 1680 and bottom 945, a frame of 1440 x 810.
    const RECT rc{cxScreen / 8, cyScreen / 8, cxScreen * 7 / 8, cyScreen * 7 / 8};
    const BOOL bOk = Create(pParent, dwDefaultStyle, title, rc);
    m_pCreateContext = nullptr;
    return bOk;
}

// The result of WM_CREATE travels back through SendCreate to the backend, so -1 from OnCreate
// cancels the window. WM_DESTROY is where the application learns that a frame is going and, if it
// is the main one, ends the event loop.
bool CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_CREATE:
        *pResult = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return true;
    case WM_SIZE:
        RecalcLayout();
        *pResult = 0;
        return true;
    case WM_COMMAND:
        OnCmdMsg(LOWORD(wParam));
        *pResult = 0;
        return true;
    case WM_DESTROY:
        if (g_pApp)
            g_pApp->OnFrameDestroyed(this);
        *pResult = 0;
        return true;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}

// Without a context that names a view class, the frame comes up empty and still succeeds.
// Otherwise a view that cannot be made fails the whole frame with -1.
int CFrameWnd::OnCreate(LPCREATESTRUCT /*lpCreateStruct*/)
{
    // The client area: one view of the class the document template names.
    if (!m_pCreateContext || !m_pCreateContext->m_pNewViewClass)
        return 0;
    CCmdTarget* pObject = m_pCreateContext->m_pNewViewClass->CreateObject();
    CView* pView = dynamic_cast<CView*>(pObject);
    if (!pView)
    {
        // An object of some other class has no owner yet, so it is freed here; for a null pointer
        // the delete does nothing.
        delete pObject;
        return -1;
    }
    // Attached before the view's Create, so that the view's own WM_CREATE handler can already
    // reach the document.
    if (m_pCreateContext->m_pCurrentDoc)
        m_pCreateContext->m_pCurrentDoc->AddView(pView);
    RECT rc;
    GetClientRect(&rc);
    if (!pView->Create(this, WS_CHILD | WS_VISIBLE, std::string(), rc))
    {
        // A view whose window could not be made deletes itself in DestroyWindow's path only
        // when it had a window; here it never had one. It leaves its document as it goes.
        delete pView;
        return -1;
    }
    // The first view becomes the active one, which receives commands first and is resized with the
    // frame.
    if (!m_pActiveView)
        m_pActiveView = pView;
    return 0;
}

// The active view fills the whole client area. A size message that comes before there is a view is
// ignored, which loses nothing, because OnCreate gives the view its first size itself.
void CFrameWnd::RecalcLayout(BOOL /*bNotify*/)
{
    if (!m_pActiveView || !m_pActiveView->IsWindow())
        return;
    RECT rc;
    GetClientRect(&rc);
    m_pActiveView->SetWindowPos(nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                                SWP_NOZORDER);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

// The view gets its first update and the caption is set before the frame is shown, so the frame
// does not appear with old contents. A frame already visible is not shown again and keeps its
// state.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pActiveView && pDoc && !pDoc->Views().empty())
        m_pActiveView = pDoc->Views().front();
    if (m_pActiveView)
        m_pActiveView->OnInitialUpdate();
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible && !IsVisible())
        ShowWindow(SW_SHOW);
}

// A document titled "a.txt" and an application title "App" give "a.txt - App"; with no document,
// an empty title or bAddToTitle false, the caption is "App" alone. The application's name stands
// in when string 128 is absent or has an empty first line.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    std::string appTitle = AfxLoadString(128);
    appTitle = appTitle.substr(0, appTitle.find('\n'));
    if (appTitle.empty() && g_pApp)
        appTitle = g_pApp->m_pszAppName;
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc && !pDoc->GetTitle().empty())
        SetWindowText(pDoc->GetTitle() + " - " + appTitle);
    else
        SetWindowText(appTitle);
}

bool CFrameWnd::OnCmdMsg(UINT nID)
{
    // The active view first, then its document, then the frame, then the application.
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID))
        return true;
    if (CDocument* pDoc = GetActiveDocument())
        if (pDoc->OnCmdMsg(nID))
            return true;
    if (g_pApp && g_pApp->OnCmdMsg(nID))
        return true;
    return false;
}

void CFrameWnd::OnClose()
{
    // The document goes with its only frame; DestroyWindow then ends the application.
    CDocument* pDoc = GetActiveDocument();
    // Fetched before DestroyWindow, because the way to the template leads through the active view
    // and its document, and the view is taken down with the frame. While WM_CLOSE is being
    // handled, DeleteWhenIdle only marks the frame, so this object can still be used for the
    // OnFrameClosed call.
    CDocTemplate* pTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
    DestroyWindow();
    if (auto* pSingle = dynamic_cast<CSingleDocTemplate*>(pTemplate))
        pSingle->OnFrameClosed(this);
}

// ---------------------------------------------------------------------------------------------
// CView

CView::~CView()
{
    // A view leaves its document when it goes, so the document never reaches a freed view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

void CView::OnInitialUpdate() { Invalidate(TRUE); }

namespace
{
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
} // namespace

// Unpacks wParam and lParam into typed arguments for the handlers. The results of OnCreate and
// OnMouseWheel are passed back to the sender, while the other messages listed answer 0. Messages
// not listed go on to CWnd.
bool CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_CREATE:
        *pResult = OnCreate();
        return true;
    case WM_SIZE:
        // The default handling runs before the view hears of its size. The width is in the low
        // word of lParam and the height in the high word: 0x03000400 means 1024 by 768.
        Default();
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
               HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    case WM_ERASEBKGND:
        // A view draws its whole client area on every paint.
        *pResult = FALSE;
        return true;
    case WM_PAINT:
        // The paint validates the window, whatever it draws.
        GetBackend()->BeginPaint(this);
        OnPaint();
        GetBackend()->EndPaint(this);
        *pResult = 0;
        return true;
    case WM_DESTROY:
        OnDestroy();
        *pResult = 0;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        *pResult = 0;
        return true;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
        *pResult = 0;
        return true;
    case WM_KEYUP:
        // For key messages the low word of lParam is the repeat count and the high word holds the
        // flags.
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                  HIWORD(static_cast<std::uintptr_t>(lParam)));
        *pResult = 0;
        return true;
    // The wheel's movement is the signed high word of wParam; without the cast to short, -120
    // would arrive as 65416.
    case WM_MOUSEWHEEL:
        *pResult = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), PointOf(lParam));
        return true;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}


bool CView::OnCmdMsg(UINT /*nID*/) { return false; }

// ---------------------------------------------------------------------------------------------
// CDocument

CDocument::~CDocument()
{
    // Views may outlive the document. Clearing their back pointers keeps a view's destructor from
    // calling RemoveView on a document that is gone.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
}

// Clearing the path makes the next save ask for a name, since DoSave treats an empty path as not
// chosen yet. The empty title makes SetTitle pick the template's default.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetTitle(std::string());
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string& path)
{
    // Only a regular file: a pipe with no writer would block here for good.
    RegularFileError error;
    const int fd = OpenRegularFile(path, &error);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!f)
    {
        // Once fdopen succeeds the stream owns the descriptor and fclose closes it; when fdopen
        // fails, the descriptor is still open and is closed here.
        if (fd >= 0)
            ::close(fd);
        AfxMessageBox("cannot open - " + path + "\n" + error.strDetail);
        return FALSE;
    }
    // The old contents go only after the file has been opened, so a path that cannot be opened
    // leaves the document as it was.
    DeleteContents();
    Serialize(false, f);
    std::fclose(f);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const std::string& path)
{
    // The contents are gathered first, then written as a whole through WriteFileSafely: a
    // failed save leaves the file as it was and nothing beside it.
    char* pBuffer = nullptr;
    std::size_t nBytes = 0;
    // A stream that grows a buffer in memory. pBuffer and nBytes are up to date only after a flush
    // or close, and the buffer has to be released with free once the stream is closed.
    std::FILE* f = ::open_memstream(&pBuffer, &nBytes);
    if (!f)
    {
        AfxMessageBox("cannot save " + path + ": " + std::strerror(errno));
        return FALSE;
    }
    Serialize(true, f);
    // The flush brings out a failure of the last buffered bytes, and ferror one from any earlier
    // write. Both have to be asked before fclose, which ends the stream.
    const bool bGathered = std::fflush(f) == 0 && !std::ferror(f);
    std::fclose(f);
    // The explicit length keeps zero bytes inside the contents, where a plain C string would stop
    // at the first one.
    const std::string bytes(pBuffer ? pBuffer : "", pBuffer ? nBytes : 0);
    std::free(pBuffer);
    SafeWriteError writeError;
    // The target file has not been touched yet, so contents that could not be gathered leave it
    // alone.
    if (!bGathered)
        writeError.strDetail = std::strerror(ENOMEM);
    else if (WriteFileSafely(path, bytes, &writeError))
        return TRUE;
    AfxMessageBox("cannot save " + path + ": " + writeError.strDetail);
    return FALSE;
}

void CDocument::Serialize(bool /*bStoring*/, std::FILE* /*pFile*/) {}

// Sets both ends of the link, and RemoveView undoes both. The document does not own its views: its
// destructor only detaches them.
void CDocument::AddView(CView* pView)
{
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    pView->m_pDocument = nullptr;
}

// Also enters the path in the recent-file list, so it is called only after a load or save to that
// path has succeeded.
void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    SetTitle(FileTitle(path));
    if (g_pApp)
        g_pApp->AddToRecentFileList(path);
}

// An empty title becomes the template's docName string, or "Untitled" when that is missing or
// empty; without a template it stays empty. The frames are then told through the views, so a
// document without views changes no caption.
void CDocument::SetTitle(const std::string& title)
{
    m_strTitle = title;
    if (m_strTitle.empty() && m_pDocTemplate)
    {
        std::string name;
        if (!m_pDocTemplate->GetDocString(name, CDocTemplate::docName) || name.empty())
            name = "Untitled";
        m_strTitle = name;
    }
    for (CView* pView : m_views)
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pView->GetParent()))
            pFrame->OnUpdateFrameTitle(TRUE);
}

bool CDocument::OnCmdMsg(UINT nID)
{
    switch (nID)
    {
    case ID_FILE_SAVE:
        OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs();
        return true;
    default:
        return false;
    }
}

// A document that was neither opened nor saved has an empty path, which turns this into Save As.
void CDocument::OnFileSave() { DoSave(m_strPathName, true); }

void CDocument::OnFileSaveAs() { DoSave(std::string(), true); }

// False means that the user cancelled or the write failed. The path and title change only after a
// successful write, and only when bReplace is set, so a failed Save As keeps the old name.
bool CDocument::DoSave(const std::string& path, bool bReplace)
{
    std::string target = path;
    if (target.empty())
    {
        std::string ext, filterName;
        if (m_pDocTemplate)
        {
            m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt);
            m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
        }
        std::string filter;
        // The name "Text (*.txt)" with the extension ".txt" gives "Text (*.txt)|*.txt|", and the
        // entry for all files is then added behind it.
        if (!filterName.empty() && !ext.empty())
            filter = filterName + "|*" + ext + "|";
        filter += "All Files (*.*)|*.*||";
        // Drops the leading dot, so ".txt" becomes "txt". The test for empty is needed because
        // substr(1) throws on an empty string.
        const std::string defExt = ext.empty() ? std::string() : ext.substr(1);
        CFileDialog dlg(FALSE, defExt.c_str(), m_strTitle.c_str(),
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), AfxGetMainWnd());
        if (dlg.DoModal() != IDOK)
            return false;
        target = dlg.GetPathName();
    }
    if (!OnSaveDocument(target))
        return false;
    if (bReplace)
        SetPathName(target);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Document templates

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                           const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass), m_strDocStrings(AfxLoadString(nIDResource))
{
}

// Fields are counted from 0 and separated by newlines: with A, B and C on three lines, index 2
// skips two newlines and gives C. A field that is present but empty returns true with an empty
// string; only a missing field returns false.
bool CDocTemplate::GetDocString(std::string& rString, DocStringIndex index) const
{
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
    {
        start = m_strDocStrings.find('\n', start);
        if (start == std::string::npos)
        {
            rString.clear();
            return false;
        }
        ++start;
    }
    const std::size_t end = m_strDocStrings.find('\n', start);
    rString = m_strDocStrings.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    CCmdTarget* pObject = m_pFrameClass->CreateObject();
    auto* pFrame = dynamic_cast<CFrameWnd*>(pObject);
    if (!pFrame)
    {
        delete pObject;
        return nullptr;
    }
    // A local is enough, because the frame's OnCreate reads it while LoadFrame is still running.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
    {
        // A frame whose window never came up was not deleted by its own PostNcDestroy.
        if (!CWnd::IsLive(pFrame) && !pFrame->IsWindow())
            delete pFrame;
        return nullptr;
    }
    return pFrame;
}

CSingleDocTemplate::~CSingleDocTemplate() { CloseAllDocuments(); }

// The first call makes the document and then its frame; later calls reuse both and load into the
// same document object. A null path means a new document. bCreated records whether this call made
// the document, and a frame from such a call is left hidden for the application to show.
CDocument* CSingleDocTemplate::OpenDocumentFile(const char* lpszPathName)
{
    bool bCreated = false;
    if (!m_pOnlyDoc)
    {
        CCmdTarget* pObject = m_pDocClass->CreateObject();
        m_pOnlyDoc = dynamic_cast<CDocument*>(pObject);
        if (!m_pOnlyDoc)
        {
            delete pObject;
            return nullptr;
        }
        // Set before the frame is made: titles take their default from the template, and
        // CFrameWnd::OnClose finds the template through the document.
        m_pOnlyDoc->m_pDocTemplate = this;
        bCreated = true;
    }
    if (!m_pFrame)
    {
        m_pFrame = CreateNewFrame(m_pOnlyDoc);
        if (!m_pFrame)
        {
            // Without a frame there is no window whose closing would release the document, so it
            // is dropped and the next call starts afresh.
            delete m_pOnlyDoc;
            m_pOnlyDoc = nullptr;
            return nullptr;
        }
        // The first frame becomes the main window, and its destruction ends the event loop through
        // OnFrameDestroyed.
        if (AfxGetApp() && !AfxGetApp()->m_pMainWnd)
            AfxGetApp()->m_pMainWnd = m_pFrame;
    }
    if (lpszPathName == nullptr)
    {
        m_pOnlyDoc->SetTitle(std::string());
        if (!m_pOnlyDoc->OnNewDocument())
        {
            if (bCreated)
                m_pFrame->DestroyWindow();
            return nullptr;
        }
    }
    else
    {
        if (!m_pOnlyDoc->OnOpenDocument(lpszPathName))
        {
            if (bCreated)
                m_pFrame->DestroyWindow();
            return nullptr;
        }
        // Comes after the load, so a file that could not be opened gets no place in the
        // recent-file list and does not change the title.
        m_pOnlyDoc->SetPathName(lpszPathName);
    }
    // The first frame stays hidden until the application shows it the way it wants.
    m_pFrame->InitialUpdateFrame(m_pOnlyDoc, bCreated ? FALSE : TRUE);
    return m_pOnlyDoc;
}

// Called by CFrameWnd::OnClose once the window is destroyed. The frame is only forgotten here,
// while the document is deleted; with both pointers null, the next OpenDocumentFile builds a new
// pair. A frame that is not this template's is ignored.
void CSingleDocTemplate::OnFrameClosed(CFrameWnd* pFrame)
{
    if (pFrame != m_pFrame)
        return;
    m_pFrame = nullptr;
    delete m_pOnlyDoc;
    m_pOnlyDoc = nullptr;
}

// Destroys the frame directly, without WM_CLOSE, so OnFrameClosed is not called and the document
// has to be deleted here. The document goes after the frame, so the frame's views still have it
// while they handle WM_DESTROY. IsLive skips a frame whose window is already down.
void CSingleDocTemplate::CloseAllDocuments()
{
    if (m_pFrame && CWnd::IsLive(m_pFrame))
    {
        CFrameWnd* pFrame = m_pFrame;
        m_pFrame = nullptr;
        pFrame->DestroyWindow();
    }
    m_pFrame = nullptr;
    delete m_pOnlyDoc;
    m_pOnlyDoc = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Recent files

CRecentFileList::CRecentFileList(std::size_t nSize, CSettingsStore* pStore)
    : m_nSize(nSize), m_pStore(pStore)
{
}

// The stored keys run from File1 up to the list's size. Empty slots are skipped and the list
// closes up: File1 and File3 alone give two entries.
void CRecentFileList::ReadList()
{
    m_entries.clear();
    if (!m_pStore)
        return;
    for (std::size_t i = 1; i <= m_nSize; ++i)
    {
        const std::string path =
            m_pStore->GetString("Recent File List", "File" + std::to_string(i), std::string());
        if (!path.empty())
            m_entries.push_back(path);
    }
}

// Slots beyond the last entry are deleted, or a list that has become shorter would leave old paths
// behind: with four slots and two entries, File3 and File4 go.
void CRecentFileList::WriteList()
{
    if (!m_pStore)
        return;
    for (std::size_t i = 1; i <= m_nSize; ++i)
    {
        const std::string key = "File" + std::to_string(i);
        if (i <= m_entries.size())
            m_pStore->WriteString("Recent File List", key, m_entries[i - 1]);
        else
            m_pStore->DeleteEntry("Recent File List", key);
    }
    m_pStore->Flush();
}

// An earlier copy is removed first, so a path moves to the top instead of appearing twice. With
// room for three, adding b to a, b, c gives b, a, c, and adding d to a, b, c gives d, a, b. Paths
// are compared as text, so two spellings of one file count as two.
void CRecentFileList::Add(const std::string& path)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > m_nSize)
        m_entries.resize(m_nSize);
}

// ---------------------------------------------------------------------------------------------
// CWinApp

CWinApp* AfxGetApp() { return g_pApp; }
CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

// The main window owns the box only while it is live. Before the first frame exists and after it
// has been destroyed, the box has no owner.
int AfxMessageBox(const std::string& text, UINT nType)
{
    CWnd* pMain = AfxGetMainWnd();
    const std::string caption = g_pApp ? g_pApp->m_pszAppName : std::string();
    return GetBackend()->MessageBox(CWnd::IsLive(pMain) ? pMain : nullptr, text, caption, nType);
}

// The application constructed last becomes the current one, and a destructor resets the pointer
// only if it still refers to its own object.
CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : "")
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // Cleared while g_pApp still points here: a template destroyed by this closes its frame, and
    // the frame reports its end through g_pApp.
    m_templates.clear();
    if (g_pApp == this)
        g_pApp = nullptr;
}

int CWinApp::ExitInstance()
{
    // Each change of the recent-file list was written when it was made, and only what could not
    // be written then is tried again: writing the list as this run last read it would undo what
    // another instance of the program stored since.
    if (m_pSettings)
        m_pSettings->Flush();
    return 0;
}

// ExitInstance runs whatever the event loop returned, but a non-zero code from the loop takes
// precedence over its result.
int CWinApp::Run()
{
    const int nCode = GetBackend()->Run();
    const int nExit = ExitInstance();
    return nCode != 0 ? nCode : nExit;
}

// Opens the settings store, so it has to come before LoadStdProfileSettings. The recent-file list
// made there keeps a plain pointer to this store, and the store must not be replaced while the
// list is in use.
void CWinApp::SetRegistryKey(const char* lpszRegistryKey)
{
    m_pszRegistryKey = lpszRegistryKey;
    m_pSettings = GetBackend()->OpenSettings(m_pszRegistryKey, m_pszAppName);
}

// With 0 no list is made, and AddToRecentFileList then does nothing.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(nMaxMRU, m_pSettings.get());
    m_pRecentFileList->ReadList();
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& def) const
{
    return m_pSettings ? m_pSettings->GetString(section, entry, def) : def;
}

// Flushed at once, so TRUE means that the store accepted the value and also wrote it out. Without
// a store the result is FALSE.
BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value)
{
    return m_pSettings && m_pSettings->WriteString(section, entry, value) && m_pSettings->Flush();
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) { m_templates.emplace_back(pTemplate); }

// The first argument that is not empty and does not start with '-' is the file to open, and the
// rest are ignored: "-x a.txt b.txt" opens a.txt. With no such argument the defaults of
// CCommandLineInfo stay.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) const
{
    rCmdInfo = CCommandLineInfo();
    for (const std::string& arg : m_args)
    {
        if (!arg.empty() && arg[0] != '-')
        {
            rCmdInfo.m_strFileName = arg;
            rCmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
            break;
        }
    }
}

// FileNothing succeeds without making a document or a window, so TRUE does not prove that a main
// window exists.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    CDocTemplate* pTemplate = GetDocTemplate();
    if (!pTemplate)
        return FALSE;
    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        return pTemplate->OpenDocumentFile(nullptr) != nullptr;
    case CCommandLineInfo::FileOpen:
        return pTemplate->OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (!m_pRecentFileList)
        return;
    // Another instance may have stored files since this one read the list: the new entry goes on
    // top of the list as it is stored now, and that list is written.
    if (m_pSettings)
        m_pSettings->Reload();
    m_pRecentFileList->ReadList();
    m_pRecentFileList->Add(path);
    m_pRecentFileList->WriteList();
}

bool CWinApp::OnCmdMsg(UINT nID)
{
    switch (nID)
    {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    default:
        return false;
    }
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* pTemplate = GetDocTemplate())
        pTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CDocTemplate* pTemplate = GetDocTemplate();
    if (!pTemplate)
        return;
    std::string filterName, ext;
    pTemplate->GetDocString(filterName, CDocTemplate::filterName);
    pTemplate->GetDocString(ext, CDocTemplate::filterExt);
    std::string filter;
    // The document type's own filter needs both parts and comes first, in the form DoSave builds;
    // with either part missing, only the entry for all files is offered.
    if (!filterName.empty() && !ext.empty())
        filter = filterName + "|*" + ext + "|";
    filter += "All Files (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(),
                    m_pMainWnd);
    if (dlg.DoModal() == IDOK)
        pTemplate->OpenDocumentFile(dlg.GetPathName().c_str());
}

// Sends WM_CLOSE rather than destroying the window, so that the frame's OnClose runs and the
// document goes with it.
void CWinApp::OnAppExit()
{
    if (CWnd::IsLive(m_pMainWnd))
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// Only the main window ends the event loop. The pointer is cleared first, so that message boxes
// shown from here on do not take the vanishing window as their owner.
void CWinApp::OnFrameDestroyed(CFrameWnd* pFrame)
{
    if (pFrame == m_pMainWnd)
    {
        m_pMainWnd = nullptr;
        GetBackend()->PostQuitMessage(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Dialogs

namespace
{
// Thrown by CDataExchange::Fail and caught in CDialog::UpdateData. It carries nothing, because
// UpdateData only needs to know that the exchange stopped.
struct DataExchangeFailure
{
};
} // namespace

// Does not return: the exception leaves DoDataExchange at once, so the controls after the failing
// one are not read. It is meant to be called during UpdateData, whose catch turns it into FALSE.
void CDataExchange::Fail(int nID)
{
    if (CDialogControls* pControls = m_pDlgWnd->Controls())
        pControls->SetFocus(nID);
    throw DataExchangeFailure{};
}

// Does not return either, since Fail throws. With the label "Width" the user reads "Width: " and
// then the reason; a control without a label gets the reason alone.
void CDataExchange::Refuse(int nID, const std::string& why)
{
    const DialogTemplate* pTemplate = m_pDlgWnd->GetTemplate();
    const std::string label = pTemplate ? DialogControlLabel(*pTemplate, nID) : std::string();
    AfxMessageBox(label.empty() ? why : label + ": " + why, MB_OK | MB_ICONEXCLAMATION);
    Fail(nID);
}

// A control's label is the static text placed directly before it in the template, so the order of
// the controls matters. The search starts at 1 because the first control has nothing before it,
// and a neighbour of another kind is passed over.
std::string DialogControlLabel(const DialogTemplate& tmpl, int nID)
{
    const std::vector<DialogControl>& controls = tmpl.controls;
    for (std::size_t i = 1; i < controls.size(); ++i)
        if (controls[i].nID == nID && controls[i - 1].kind == DialogControlKind::Static)
            return controls[i - 1].strText;
    return std::string();
}

// The direction depends on m_bSaveAndValidate: true reads the control into value, false writes
// value to the control. When the dialog has no controls, value stays as it is.
void DDX_Text(CDataExchange* pDX, int nID, std::string& value)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pControls->GetText(nID);
    else
        pControls->SetText(nID, value);
}

namespace
{
// The text is parsed into a separate variable, so refused input leaves value unchanged: Refuse
// throws, and the assignment at the end is reached only with a number that parsed.
template <typename T> void ExchangeNumber(CDataExchange* pDX, int nID, T& value, int nDigits)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (!pDX->m_bSaveAndValidate)
    {
        pControls->SetText(nID, FormatNumber(static_cast<double>(value), nDigits));
        return;
    }
    const std::string text = pControls->GetText(nID);
    T parsed{};
    if (!ParseNumber(text, parsed))
        pDX->Refuse(nID, DescribeNotANumber(text, parsed));
    value = parsed;
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nID, double& value) { ExchangeNumber(pDX, nID, value, 15); }
void DDX_Text(CDataExchange* pDX, int nID, float& value) { ExchangeNumber(pDX, nID, value, 6); }

void DDX_Check(CDataExchange* pDX, int nID, BOOL& value)
{
    CDialogControls* pControls = pDX->m_pDlgWnd->Controls();
    if (!pControls)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pControls->GetCheck(nID);
    else
        pControls->SetCheck(nID, value);
}

CDialog::CDialog(const DialogTemplate* pTemplate, CWnd* pParent)
    : m_pTemplate(pTemplate), m_pDialogParent(pParent)
{
}

// The state is reset on each run, so one dialog object can be shown again. The controls pointer is
// dropped afterwards, so that the object does not hold on to the controls of a finished dialog.
int CDialog::DoModal()
{
    m_bEnded = false;
    m_nResult = IDCANCEL;
    const int nResult = GetBackend()->RunModalDialog(this);
    m_pControls = nullptr;
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    m_bEnded = true;
    m_nResult = nResult;
    GetBackend()->EndModalDialog(this, nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

// Input that was refused keeps the dialog open, with the focus on the control that Fail was given.
void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// TRUE moves the controls' contents into the members, FALSE the other way. Nothing is rolled back
// on failure: members exchanged before the refused one already hold their new values when this
// returns FALSE.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate != FALSE);
    try
    {
        DoDataExchange(&dx);
    }
    catch (const DataExchangeFailure&)
    {
        return FALSE;
    }
    return TRUE;
}

bool CDialog::OnDialogCommand(int nID)
{
    switch (nID)
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                         DWORD dwFlags, const char* lpszFilter, CWnd* pParentWnd)
{
    m_request.bOpen = bOpenFileDialog != FALSE;
    // Null arguments become empty strings, because a std::string must not be built from a null
    // pointer.
    m_request.strDefExt = lpszDefExt ? lpszDefExt : "";
    m_request.strFileName = lpszFileName ? lpszFileName : "";
    m_request.dwFlags = dwFlags;
    m_request.strFilter = lpszFilter ? lpszFilter : "";
    m_request.pParent = pParentWnd;
}

// Cleared before the call and again after any result but IDOK, so m_strPath holds a path only when
// the user chose one.
int CFileDialog::DoModal()
{
    m_strPath.clear();
    const int nResult = GetBackend()->RunFileDialog(m_request, &m_strPath);
    if (nResult != IDOK)
        m_strPath.clear();
    return nResult;
}
