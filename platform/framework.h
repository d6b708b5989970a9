// The application framework of the platform layer: command targets, windows with message
// dispatch, frames, views, documents with a single-document template, the application object,
// menus and accelerators, and modal dialogs built from templates. It is written for what this
// program uses and nothing more; the active backend (backend.h) supplies the real windows.
//
// Message dispatch: CWnd::WindowProc hands each message to OnWndMsg, which a class overrides
// with a switch over the messages it handles (its message map) and otherwise passes on to its
// base class. Default() runs the default processing of the message being handled.
#pragma once

#include "platform/backend.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCmdTarget;
class CDocument;
class CView;
class CFrameWnd;
class CWinApp;
class CDocTemplate;

// Run-time class records, so that a document template can create its document, frame and view.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    CCmdTarget* (*m_pfnCreateObject)();
    CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(class_name)                                                          \
public:                                                                                        \
    static const CRuntimeClass class##class_name;                                              \
    static CCmdTarget* CreateObject();                                                         \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNCREATE(class_name)                                                        \
    CCmdTarget* class_name::CreateObject() { return new class_name; }                         \
    const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

class CCmdTarget
{
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    // Handles command nID; true when some handler took it.
    virtual bool OnCmdMsg(UINT nID);
};

struct CREATESTRUCT
{
    CWnd* pParent = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::string strName;
    void* lpCreateParams = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Menus: a tree of items, each a command id and a text ("&Open...\tCtrl+O"), or a popup.
struct MenuItem
{
    std::string strText;
    UINT nID = 0;                 // 0 with no children: a separator
    std::vector<MenuItem> children; // non-empty: a popup
};

class CMenu
{
public:
    BOOL LoadMenu(UINT nIDResource);
    void Attach(std::vector<MenuItem> items) { m_items = std::move(items); m_bLoaded = true; }
    bool IsLoaded() const { return m_bLoaded; }
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    bool m_bLoaded = false;
    std::vector<MenuItem> m_items;
};

// Accelerator keys: a virtual-key code with modifier flags, and the command it sends.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt;
    UINT key;
    UINT cmd;
};

// The command for a key press with the given modifiers, or 0.
UINT TranslateAccelerator(const std::vector<ACCEL>& table, UINT vk, bool bShift, bool bControl,
                          bool bAlt);

class CWnd : public CCmdTarget
{
public:
    CWnd();
    ~CWnd() override;

    // Creates the window; WM_CREATE reaches OnWndMsg before this returns.
    virtual BOOL Create(CWnd* pParent, DWORD dwStyle, const std::string& strName,
                        const RECT& rect);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    bool IsWindow() const { return m_bHasWindow; }
    CWnd* GetParent() const { return m_pParent; }

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The default processing of the message currently being handled.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* pRect, BOOL bErase = TRUE);
    void ValidateRect(const RECT* pRect);
    void UpdateWindow();
    UINT SetTimer(UINT nIDEvent, UINT nElapse, void* lpfnTimer);
    BOOL KillTimer(UINT nIDEvent);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    void GetClientRect(RECT* pRect) const;
    void GetWindowRect(RECT* pRect) const;
    DWORD GetStyle() const { return m_dwStyle; }
    BOOL SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL ShowWindow(int nCmdShow);
    bool IsVisible() const { return m_bVisible; }
    int GetShowState() const { return m_nShowCmd; }
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const { return m_strText; }
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetMenu() const { return m_pMenu; }
    void DragAcceptFiles(BOOL bAccept = TRUE);
    bool AcceptsDroppedFiles() const { return m_bAcceptFiles; }
    int MessageBox(const std::string& text, const std::string& caption = std::string(),
                   UINT nType = MB_OK);

    // Pixel format fixed on this window (0 while none), kept by the drawing services.
    int m_nPixelFormat = 0;
    // Per-window data of the backend.
    void* m_pNative = nullptr;

    // Sent by the backend while it creates the native window; returns WM_CREATE's result.
    LRESULT SendCreate(CREATESTRUCT& cs);
    // True while pWnd is a live window (messages to windows that are gone are dropped).
    static bool IsLive(const CWnd* pWnd);

protected:
    // The message map: handles message and sets *pResult, or returns false to pass it on.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called once the window is gone; frames and views delete themselves here.
    virtual void PostNcDestroy() {}
    virtual void OnClose();
    // Deletes the object once no handler of it is running any more.
    void DeleteWhenIdle();

private:
    struct CurrentMessage
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<CurrentMessage> m_messageStack;
    int m_nDispatchDepth = 0;
    bool m_bDeletePending = false;
    bool m_bDestructing = false;
    CWnd* m_pParent = nullptr;
    std::vector<CWnd*> m_children;
    bool m_bHasWindow = false;
    bool m_bVisible = false;
    bool m_bAcceptFiles = false;
    int m_nShowCmd = SW_HIDE;
    DWORD m_dwStyle = 0;
    std::string m_strText;
    CMenu* m_pMenu = nullptr;
};

// What a frame is created with: the view class to make and the document it shows.
struct CCreateContext
{
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd
{
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParent,
                   CCreateContext* pContext);
    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pView) { m_pActiveView = pView; }
    CDocument* GetActiveDocument() const;
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetAccelerators(std::vector<ACCEL> table) { m_accelerators = std::move(table); }
    const std::vector<ACCEL>& Accelerators() const { return m_accelerators; }
    bool OnCmdMsg(UINT nID) override;
    // Full screen on or off; a frame without that mode ignores it.
    virtual void SetFullScreen(bool /*bOn*/) {}

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose() override;
    void PostNcDestroy() override { DeleteWhenIdle(); }

    CCreateContext* m_pCreateContext = nullptr;

private:
    CView* m_pActiveView = nullptr;
    std::vector<ACCEL> m_accelerators;
};

class CView : public CWnd
{
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnCmdMsg(UINT nID) override;

    // The window's life and its input, unpacked for the view: points in client pixels (y down),
    // virtual-key codes with their repeat count and flags.
    virtual int OnCreate() { return 0; }
    virtual void OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/) {}
    virtual void OnPaint() {}
    virtual void OnDestroy() {}
    virtual void OnTimer(UINT /*nIDEvent*/) {}
    virtual void OnLButtonDown(UINT /*nFlags*/, POINT /*point*/) {}
    virtual void OnMouseMove(UINT /*nFlags*/, POINT /*point*/) {}
    virtual void OnLButtonUp(UINT /*nFlags*/, POINT /*point*/) {}
    virtual void OnRButtonDown(UINT /*nFlags*/, POINT /*point*/) {}
    virtual void OnKeyDown(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/) {}
    virtual void OnKeyUp(UINT /*nChar*/, UINT /*nRepCnt*/, UINT /*nFlags*/) {}
    virtual BOOL OnMouseWheel(UINT /*nFlags*/, short /*zDelta*/, POINT /*point*/) { return TRUE; }

protected:
    friend class CDocument;
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override { DeleteWhenIdle(); }

private:
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CCmdTarget
{
public:
    ~CDocument() override;
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const std::string& path);
    virtual BOOL OnSaveDocument(const std::string& path);
    virtual void DeleteContents() {}
    // Reads (bStoring false) or writes (true) the document's contents on 'path'.
    virtual void Serialize(bool bStoring, std::FILE* pFile);
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& Views() const { return m_views; }
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    bool OnCmdMsg(UINT nID) override;
    void OnFileSave();
    void OnFileSaveAs();

private:
    friend class CDocTemplate;
    friend class CSingleDocTemplate;
    bool DoSave(const std::string& path, bool bReplace);
    std::vector<CView*> m_views;
    std::string m_strPathName;
    std::string m_strTitle;
    CDocTemplate* m_pDocTemplate = nullptr;
};

class CDocTemplate : public CCmdTarget
{
public:
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    bool GetDocString(std::string& rString, DocStringIndex index) const;
    virtual CDocument* OpenDocumentFile(const char* lpszPathName) = 0;
    virtual void CloseAllDocuments() = 0;
    UINT GetResourceId() const { return m_nIDResource; }

protected:
    CFrameWnd* CreateNewFrame(CDocument* pDoc);
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::string m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate
{
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(const char* lpszPathName) override;
    void CloseAllDocuments() override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }
    // The frame being closed: the document goes with it.
    void OnFrameClosed(CFrameWnd* pFrame);

private:
    CDocument* m_pOnlyDoc = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

class CCommandLineInfo
{
public:
    enum
    {
        FileNew,
        FileOpen,
        FileNothing
    } m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// The four-entry most-recently-used list, kept in the application's settings.
class CRecentFileList
{
public:
    CRecentFileList(std::size_t nSize, CSettingsStore* pStore);
    void ReadList();
    void WriteList();
    void Add(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::size_t m_nSize;
    CSettingsStore* m_pStore;
    std::vector<std::string> m_entries;
};

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // Runs the backend's event loop until the main window is gone, then ExitInstance.
    int Run();

    void SetRegistryKey(const char* lpszRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void AddDocTemplate(CDocTemplate* pTemplate);
    CDocTemplate* GetDocTemplate() const { return m_templates.empty() ? nullptr : m_templates[0].get(); }
    void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }
    void ParseCommandLine(CCommandLineInfo& rCmdInfo) const;
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    void EnableShellOpen() {}
    void RegisterShellFileTypes(BOOL /*bCompat*/) {}
    virtual void AddToRecentFileList(const std::string& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    CSettingsStore* GetSettings() const { return m_pSettings.get(); }
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& def = std::string()) const;
    BOOL WriteProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);
    bool OnCmdMsg(UINT nID) override;
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // Called by a frame when it is destroyed; the main window's end ends the event loop.
    void OnFrameDestroyed(CFrameWnd* pFrame);

    std::string m_pszAppName;
    std::string m_pszRegistryKey;
    CWnd* m_pMainWnd = nullptr;

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::vector<std::string> m_args;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

// The application's resources: strings, menus and accelerator tables by id.
struct ResourceTable
{
    std::vector<std::pair<UINT, std::string>> strings;
    std::vector<std::pair<UINT, std::vector<MenuItem>>> menus;
    std::vector<std::pair<UINT, std::vector<ACCEL>>> accelerators;
};
void AfxSetResources(const ResourceTable* pResources);
const std::vector<ACCEL>* AfxFindAccelerators(UINT nID);

BOOL ReleaseCapture();

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxMessageBox(const std::string& text, UINT nType = MB_OK);
// Loads string resource nID, "" when there is none.
std::string AfxLoadString(UINT nID);

// Modal dialogs from templates, with data exchange between controls and members.
enum class DialogControlKind
{
    Static,
    Edit,
    PushButton,
    DefPushButton,
    AutoCheckBox,
    Icon
};

struct DialogControl
{
    DialogControlKind kind;
    int nID;
    std::string strText;
    int x, y, cx, cy; // dialog units
};

struct DialogTemplate
{
    UINT nID;
    std::string strCaption;
    std::string strFont;
    int nPointSize;
    int cx, cy; // dialog units
    std::vector<DialogControl> controls;
};

// Access to the controls of a running dialog; the backend provides it.
class CDialogControls
{
public:
    virtual ~CDialogControls() = default;
    virtual std::string GetText(int nID) const = 0;
    virtual void SetText(int nID, const std::string& text) = 0;
    virtual int GetCheck(int nID) const = 0;
    virtual void SetCheck(int nID, int nCheck) = 0;
    virtual void SetFocus(int nID) = 0;
};

class CDialog;

class CDataExchange
{
public:
    CDataExchange(CDialog* pDlg, bool bSaveAndValidate) : m_pDlgWnd(pDlg), m_bSaveAndValidate(bSaveAndValidate) {}
    // Stops the exchange at control nID: the focus goes there and the transfer fails.
    [[noreturn]] void Fail(int nID);
    // Says once why the text of control nID is refused, in a message box that names the field by
    // its label ("Screen Width(cm): 'x' is not a number"), then stops the exchange there.
    [[noreturn]] void Refuse(int nID, const std::string& why);
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

void DDX_Text(CDataExchange* pDX, int nID, std::string& value);
// Numbers are shown with up to 15 (double) or 6 (float) significant digits and read back in the
// C locale; a field that holds no number is refused, by its label, with what is wrong with its
// text ("Screen Width(cm): '12,5' is not a number (write decimals with a point)").
void DDX_Text(CDataExchange* pDX, int nID, double& value);
void DDX_Text(CDataExchange* pDX, int nID, float& value);
void DDX_Check(CDataExchange* pDX, int nID, BOOL& value);

// The label of a template's control: the static text just before it, the text a person reads
// beside the field; empty when there is none.
std::string DialogControlLabel(const DialogTemplate& tmpl, int nID);

class CDialog : public CWnd
{
public:
    explicit CDialog(const DialogTemplate* pTemplate, CWnd* pParent = nullptr);
    virtual int DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    const DialogTemplate* GetTemplate() const { return m_pTemplate; }
    // A control's command (a button click); the backend calls it. True when handled.
    virtual bool OnDialogCommand(int nID);
    CDialogControls* Controls() const { return m_pControls; }
    void AttachControls(CDialogControls* pControls) { m_pControls = pControls; }
    bool IsEnded() const { return m_bEnded; }
    int Result() const { return m_nResult; }

protected:
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}

private:
    const DialogTemplate* m_pTemplate;
    CWnd* m_pDialogParent;
    CDialogControls* m_pControls = nullptr;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};

// File dialogs.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr,
                const char* lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const char* lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    int DoModal();
    std::string GetPathName() const { return m_strPath; }
    const FileDialogRequest& Request() const { return m_request; }

private:
    FileDialogRequest m_request;
    std::string m_strPath;
};
