/*
 * Runs a frame window from its creation to its deletion: menu, shortcuts, control bars, the active
 * view and the routing of commands. LoadFrame and Create load the menu, CreateWindowWidgets builds
 * the Qt window with a client widget inside, OnCreate makes the view, and ShowCreatedWindow lays
 * everything out before showing it. RecalcLayout gives the bars their edges and the pane the rest,
 * and runs again whenever the size, a bar's visibility or the covered rows change. OnClose asks
 * about documents first; after the window is destroyed, PostNcDestroy deletes the frame.
 */
#include "platform/afx/FrameWnd.h"

#include "platform/afx/AccelTemplate.h"

#include "platform/afx/CmdUI.h"
#include "platform/afx/ControlBar.h"
#include "platform/afx/CreateContext.h"
#include "platform/afx/Document.h"
#include "platform/afx/Resources.h"
#include "platform/afx/StatusBar.h"
#include "platform/afx/View.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/QtMenus.h"

#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>

using namespace mor::afx;

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    // Stored before Create, as CreateWindowWidgets looks up the shortcut table by this number.
    m_nIDResource = nIDResource;
    std::string title = AfxLoadString(nIDResource);
    // The title is the resource string up to its first line feed: "Main\nDoc" gives "Main".
    // Without a line feed, find() returns npos and the whole string stays.
    title = title.substr(0, title.find('\n'));
    if (title.empty() && AfxGetApp()) {
        title = AfxGetApp()->m_pszAppName;
    }
    return Create(nullptr, title.c_str(), dwDefaultStyle, CRect(), pParentWnd,
                  FindMenuTemplate(nIDResource), 0, pContext);
}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style,
                       const CRect& rect, CWnd* pParentWnd, const MenuTemplate* menu, DWORD exStyle,
                       CCreateContext* pContext) {
    // The menu must be loaded before CreateEx, because CreateWindowWidgets builds the menu bar
    // only from items already in m_menu.
    if (menu) {
        m_menu.LoadMenu(*menu);
    }
    return CreateEx(exStyle, className, windowName, style, rect, pParentWnd, 0, pContext);
}

BOOL CFrameWnd::CreateWindowWidgets(const CREATESTRUCT& cs) {
    QWidget* owner = OwnerWidget(cs.hwndParent);
    auto* outer = new AfxMainWindow(this, owner);
    // A frame made without a caption gets no title bar from the window manager either: its
    // place and size are the whole window's, as the program gives them.
    const bool caption = (cs.style & WS_CAPTION) == WS_CAPTION;
    const Qt::WindowFlags flags = caption ? Qt::Window : Qt::Window | Qt::FramelessWindowHint;
    outer->setWindowFlags(owner ? OwnedWindowFlags(flags) : flags);
    auto* client = new AfxWidget(this, outer);
    client->setFocusPolicy(Qt::NoFocus);
    outer->setCentralWidget(client);
    if (m_menu.GetMenuItemCount() > 0) {
        BuildMenuBar(outer->menuBar(), &m_menu, this);
    }
    if (const AccelTemplate* keys = m_nIDResource ? FindAccelTable(m_nIDResource) : nullptr) {
        for (const AccelItem& key : keys->keys) {
            auto* shortcut = new QShortcut(QKeySequence(ToQt(key.key)), outer);
            const UINT id = key.id;
            // The shortcut sends the same WM_COMMAND a menu choice would, with the number copied
            // into the handler. With `outer` as its context, the connection ends when that window
            // goes.
            QObject::connect(shortcut, &QShortcut::activated, outer,
                             [this, id] { SendMessage(WM_COMMAND, id); });
        }
    }
    // Place and size are used only when both width and height are positive. Otherwise the window
    // takes 800 by 600 and its place is left to the window system.
    if (cs.cx > 0 && cs.cy > 0) {
        outer->move(cs.x, cs.y);
        outer->resize(cs.cx, cs.cy);
    } else {
        outer->resize(800, 600);
    }
    Impl().m_background = RGB(128, 128, 128);
    AttachWidget(this, outer, client, true);
    return TRUE;
}

void CFrameWnd::ShowCreatedWindow(const CREATESTRUCT& cs) {
    // Laid out before it is shown, so the bars and the pane are in place when the window first
    // appears.
    RecalcLayout();
    if (cs.style & WS_VISIBLE) {
        ShowWindow((cs.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    }
}

// A menu without items counts as no menu. Changes made through the pointer reach m_menu at once,
// but the visible bar is rebuilt from it by DrawMenuBar.
CMenu* CFrameWnd::GetMenu() const {
    return m_menu.GetMenuItemCount() > 0 ? const_cast<CMenu*>(&m_menu) : nullptr;
}

void CFrameWnd::DrawMenuBar() {
    if (auto* outer = qobject_cast<QMainWindow*>(WindowWidget(this))) {
        BuildMenuBar(outer->menuBar(), &m_menu, this);
    }
}

CView* CFrameWnd::GetActiveView() const {
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (old == pViewNew) {
        return;
    }
    // Stored before anyone is told, so GetActiveView already gives the new view inside both calls.
    // The old view hears of it first; either may be null.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old) {
            old->OnActivateView(FALSE, pViewNew, old);
        }
        if (pViewNew) {
            pViewNew->OnActivateView(TRUE, pViewNew, old);
        }
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // -1 stands for no particular command: a maximized frame stays maximized instead of being
    // restored.
    if (nCmdShow == -1) {
        nCmdShow = IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOW;
    }
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    if (!m_pViewActive) {
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST))) {
            SetActiveView(view, FALSE);
        }
    }
    // The views are gathered before any is updated, since OnInitialUpdate may add or remove
    // widgets in the tree being searched.
    std::vector<CView*> views;
    for (QWidget* w : ClientWidget(this)->findChildren<QWidget*>()) {
        // Several widgets can belong to one view; comparing with its window widget counts it once.
        if (auto* view = dynamic_cast<CView*>(WndFromWidget(w)); view && WindowWidget(view) == w) {
            views.push_back(view);
        }
    }
    for (CView* view : views) {
        view->OnInitialUpdate();
    }
    if (bMakeVisible) {
        ActivateFrame();
    }
}

// Makes a view from the context's class and gives it the pane's rectangle, or an empty one before
// the first layout, which RecalcLayout then replaces. Null means that there was no class or that
// the creation failed.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass) {
        return nullptr;
    }
    CView* view = pContext->m_pNewViewClass();
    if (!view) {
        return nullptr;
    }
    CRect pane = m_rectPane.IsRectEmpty() ? CRect() : m_rectPane;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, pane, this, nID, pContext)) {
        // A view that never got a window is deleted here, as no window's end will do it.
        if (!view->m_hWnd) {
            delete view;
        }
        return nullptr;
    }
    return view;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* pContext) {
    // A context without a view class is no failure: the frame is then created with an empty client
    // area.
    if (pContext && pContext->m_pNewViewClass) {
        CWnd* view = CreateView(pContext, AFX_IDW_PANE_FIRST);
        if (!view) {
            return FALSE;
        }
    }
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* lpCreateStruct) {
    auto* context = lpCreateStruct ? lpCreateStruct->lpCreateParams : nullptr;
    if (!OnCreateClient(lpCreateStruct, context)) {
        // -1 makes the window's creation fail, as WM_CREATE's result does on the platform.
        return -1;
    }
    return 0;
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving bars and the pane can lead back here through size messages; the flag turns such
    // nested calls into no-ops.
    if (m_inRecalc || !m_hWnd) {
        return;
    }
    m_inRecalc = true;
    CRect client;
    GetClientRect(&client);
    CRect free = client;
    // A bar's side: its first alignment of top, bottom, left, right.
    auto sideOf = [](const CControlBar* bar) -> DWORD {
        const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        for (const DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT}) {
            if (align & side) {
                return side;
            }
        }
        // A bar with no alignment gives 0, which matches no side, so it is never laid out here.
        return align & CBRS_ALIGN_RIGHT;
    };
    auto visibleBars = [this, &sideOf](DWORD sides) {
        std::vector<CControlBar*> bars;
        for (CControlBar* bar : m_controlBars) {
            if (bar->IsVisible() && (sideOf(bar) & sides) != 0) {
                bars.push_back(bar);
            }
        }
        return bars;
    };
    // Bottom bars go first and take the full width: in a client area 600 high, one of 20 gets the
    // rows from 580 and leaves 580 for the rest. Bars added earlier lie nearer the edge.
    for (CControlBar* bar : visibleBars(CBRS_ALIGN_BOTTOM)) {
        const CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        bar->MoveWindow(free.left, free.bottom - size.cy, free.Width(), size.cy, FALSE);
        free.bottom -= size.cy;
    }
    // No bar is laid under the covered rows: what a bar shows there could not be seen.
    const int paneTop = free.top;
    // The limit at free.bottom keeps the remaining height from turning negative when more rows are
    // covered than are left.
    free.top = std::min(free.bottom, client.top + std::max(0, m_nCoveredTop));
    for (CControlBar* bar : visibleBars(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) {
        const CSize size = bar->CalcFixedLayout(TRUE, FALSE);
        if (sideOf(bar) == CBRS_ALIGN_LEFT) {
            bar->MoveWindow(free.left, free.top, size.cx, free.Height(), FALSE);
            free.left += size.cx;
        } else {
            bar->MoveWindow(free.right - size.cx, free.top, size.cx, free.Height(), FALSE);
            free.right -= size.cx;
        }
    }
    // Top bars come last and span only the width between the side bars.
    bool topBars = false;
    for (CControlBar* bar : visibleBars(CBRS_ALIGN_TOP)) {
        const CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        bar->MoveWindow(free.left, free.top, free.Width(), size.cy, FALSE);
        free.top += size.cy;
        topBars = true;
    }
    if (!topBars) {
        // Without top bars the pane starts at the client's top again, under the covered rows. With
        // 30 rows covered, a top bar 40 high puts the pane at 70; with none it starts at 0.
        free.top = paneTop;
    }
    m_rectPane = free;
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        pane->MoveWindow(free, TRUE);
    }
    m_inRecalc = false;
}

void CFrameWnd::SetCoveredTop(int rows) {
    rows = std::max(0, rows);
    // A new layout is made only when the number changes, so repeated calls cost nothing.
    if (rows != m_nCoveredTop) {
        m_nCoveredTop = rows;
        RecalcLayout();
    }
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // A bar listed twice would be laid out twice and take its space twice.
    if (std::find(m_controlBars.begin(), m_controlBars.end(), pBar) == m_controlBars.end()) {
        m_controlBars.push_back(pBar);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    std::erase(m_controlBars, pBar);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const {
    for (CControlBar* bar : m_controlBars) {
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == nID) {
            return bar;
        }
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    if (!pBar) {
        return;
    }
    pBar->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // The layout counts only visible bars, so showing or hiding one must be followed by this to
    // claim or free its space.
    RecalcLayout();
}

void CFrameWnd::SetMessageText(const std::string& text) {
    // Without a status bar under that number the text is dropped.
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) {
        bar->SetPaneText(0, text);
    }
}

void CFrameWnd::SetMessageText(UINT nID) {
    SetMessageText(AfxLoadString(nID));
}

// Offers a command to the active view, then to the frame itself, then to the application; the
// first to handle it ends the search. A view can thus override a command that the frame or the
// application also handles.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CView* view = GetActiveView();
    if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ? TRUE : FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu || !pPopupMenu) {
        return;
    }
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        UINT id = pPopupMenu->GetMenuItemID(static_cast<int>(i));
        // Separators have the number 0 and submenus -1; neither is a command to update.
        if (id == 0 || id == static_cast<UINT>(-1)) {
            continue;
        }
        state.m_nIndex = i;
        state.m_nID = id;
        // Items without any handler are greyed, as the framework's automatic enabling does.
        state.DoUpdate(this, TRUE);
    }
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Asked before anything is closed, so a refusal leaves every document and the frame as
        // they were.
        if (!app->SaveAllModified()) {
            return;
        }
        app->CloseAllDocuments(FALSE);
        if (m_hWnd) {
            DestroyWindow();
        }
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc) {
        if (!doc->CanCloseFrame(this)) {
            return;
        }
        // The last frame of a document that deletes itself closes through the document, which
        // takes its frames along. The frame must not be used after that call, hence the return.
        if (doc->CountFrames() <= 1 && doc->m_bAutoDelete) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The view goes down with the window, so commands arriving from now on must not reach it
    // through this pointer.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT, int, int) {
    RecalcLayout();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    // The end of the main window ends the program: the application's pointer is cleared before the
    // frame is deleted, and the quit message stops the message loop.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    // The frame owns itself, so it must be created with new and no member may be touched after
    // this.
    delete this;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::WindowProc(message, wParam, lParam);
}
