/*
 * Builds dialog windows from template data and runs them modally or modelessly. CreateFromTemplate
 * makes the window and its controls, then WM_INITDIALOG fills the controls through UpdateData
 * before anything is shown. Buttons, Enter, Escape and closing the window all become WM_COMMAND
 * messages, which reach OnOK and OnCancel and from there EndDialog. EndDialog only records the
 * result and stops the loop or hides the window; DoModal destroys a modal window afterwards, while
 * a modeless one lasts until it is destroyed by its owner.
 */
#include "platform/afx/Dialog.h"

#include "platform/afx/DataExchange.h"
#include "platform/afx/PaintScope.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/Controls.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

using namespace mor::afx;

namespace {

// The window flags of a dialog that is a window of its own (see DialogTemplate).
Qt::WindowFlags TopLevelFlags(const DialogTemplate& t) {
    Qt::WindowFlags flags = (t.exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
    if (t.exStyle & WS_EX_NOACTIVATE) {
        flags |= Qt::WindowDoesNotAcceptFocus;
    }
    // WS_CAPTION is two bits, one of them WS_BORDER, so a border alone does not count as a title
    // bar. Without a title bar the button styles below are ignored.
    if ((t.style & WS_CAPTION) != WS_CAPTION) {
        return flags | Qt::FramelessWindowHint;
    }
    // The title bar's buttons are those of its style, and no others: the window manager's
    // title then keeps their room for the caption.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (t.style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (t.style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// Where such a dialog stands on the screen; `at` is its template place in pixels.
QPoint TopLevelPlace(const DialogTemplate& t, QPoint at, QSize size, CWnd* owner) {
    if (t.style & DS_CENTER) {
        return CentredOver(size, WindowWidget(owner));
    }
    if (!(t.style & DS_ABSALIGN)) {
        // With no client widget to map from, the place is taken as a screen position, as with
        // DS_ABSALIGN.
        if (QWidget* client = ClientWidget(owner)) {
            return client->mapToGlobal(at);
        }
    }
    return at;
}

} // namespace

// Only the template's address is kept, so the template must outlive the dialog. The two mapped
// commands call virtual methods, so overrides of OnOK and OnCancel are the ones that run.
CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_pTemplate(&dialogTemplate) {
    MapCommandFn(IDOK, BN_CLICKED, [this] { OnOK(); });
    MapCommandFn(IDCANCEL, BN_CLICKED, [this] { OnCancel(); });
}

CDialog::~CDialog() {
    if (m_hWnd) {
        // The derived part is already gone here, so overrides in a derived class no longer run;
        // one that needs them must destroy the window earlier.
        DestroyWindow();
    }
}

BOOL CDialog::CreateFromTemplate(CWnd* pParent, bool child) {
    MOR_CHECK_GUI_THREAD(return FALSE);
    const DialogTemplate& t = *m_pTemplate;
    const bool dlu = t.units != TemplateUnits::Pixels;
    // Integer arithmetic, rounded down: a template of 260 by 200 units becomes 260 * 6 / 4 = 390
    // by 200 * 13 / 8 = 325 pixels.
    auto px = [dlu](int v) { return dlu ? DialogUnitsToPixelsX(v) : v; };
    auto py = [dlu](int v) { return dlu ? DialogUnitsToPixelsY(v) : v; };
    QWidget* parentWidget = nullptr;
    if (child) {
        parentWidget = ClientWidget(pParent);
        if (!parentWidget) {
            return FALSE;
        }
    } else {
        // A dialog made without an owner is owned by the main window, and so stays above it.
        CWnd* main = AfxGetMainWnd();
        // A dialog that is itself the main window gets no owner, as it cannot own itself.
        parentWidget = OwnerWidget(pParent ? pParent : main != this ? main : nullptr);
    }
    auto* widget = new AfxWidget(this, parentWidget, child ? Qt::Widget : TopLevelFlags(t));
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->resize(px(t.cx), py(t.cy));
    if (!child && !(t.style & WS_THICKFRAME)) {
        // No sizing border: the window manager gives it no resize handle either (a strip
        // along its bottom) and no maximise button. Code may still size it.
        widget->setFixedSize(widget->size());
    }
    if (!child) {
        // Placed before it is first shown: a window manager keeps a window where it was asked
        // to map it, but may place it by its own rules when it was not.
        widget->move(TopLevelPlace(t, QPoint(px(t.x), py(t.y)), widget->size(), pParent));
    }
    widget->setWindowTitle(ToQt(t.caption));
    widget->setFocusPolicy(Qt::NoFocus);
    QFont font(ToQt(t.fontName));
    font.setPointSize(t.fontPoints > 0 ? t.fontPoints : 8);
    font.setStyleHint(QFont::SansSerif);
    widget->setFont(font);
    Impl().m_background = RGB(240, 240, 240);
    // A child page drops the template's styles, whose default describes a popup with a caption.
    Impl().m_style = child ? WS_CHILD : t.style;
    Impl().m_exStyle = child ? 0 : t.exStyle;
    AttachWidget(this, widget, widget, true);
    if (child) {
        // Shown by its owner (the sheet's active page), not by its parent's showing.
        widget->hide();
    }
    CWnd* previous = nullptr;
    for (const DialogControl& c : t.controls) {
        QRect r(px(c.x), py(c.y), px(c.cx), py(c.cy));
        CWnd* made = mor::afx::CreateControl(this, c, r, previous);
        if (made) {
            // A control that could not be made is passed over, so the next one follows the last
            // that exists.
            previous = made;
        }
        // The button type is a number in the low bits, not a flag, hence the mask. The first
        // default button wins, and an id already given to SetDefID stays.
        if (c.kind == &kPushButtonKind && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            !m_nDefID) {
            m_nDefID = c.id;
        }
    }
    return TRUE;
}

bool CDialog::AnyModalRunning() {
    return QApplication::activeModalWidget() != nullptr;
}

int CDialog::DoModal() {
    MOR_CHECK_NO_MODAL_IN_PAINT("dialog " + std::to_string(GetTemplateId()), return IDCANCEL);
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_bModal = true;
    m_bEnded = false;
    // Cancel is the answer unless EndDialog or a script gives another, for example when the window
    // goes away by itself.
    m_nResult = IDCANCEL;
    if (!CreateFromTemplate(owner, false)) {
        m_bModal = false;
        return -1;
    }
    // A WM_INITDIALOG handler may delete the dialog. This copy of the flag outlives it, so the
    // check below touches no member of a deleted object.
    std::shared_ptr<bool> alive = Impl().m_alive;
    QWidget* widget = WindowWidget(this);
    widget->setWindowModality(Qt::ApplicationModal);
    BOOL focusDefault = static_cast<BOOL>(SendMessage(WM_INITDIALOG));
    if (!*alive) {
        return IDCANCEL;
    }
    // EndDialog called during initialisation means the window is never shown, and its result is
    // returned at once.
    if (!m_bEnded && WindowWidget(this)) {
        widget->show();
        QApplication::setActiveWindow(widget);
        // The initialisation returns FALSE when it has set the focus itself; the first tab stop is
        // taken only on TRUE and when nothing has the focus yet.
        if (focusDefault && !QApplication::focusWidget()) {
            if (CWnd* first = GetNextDlgTabItem(nullptr)) {
                first->SetFocus();
            }
        }
        std::optional<int> scripted = Prompts().RunModal(*this);
        if (scripted) {
            // A script that pressed a button has already ended the dialog, and that result stands
            // over the value it returns.
            if (!m_bEnded) {
                m_bEnded = true;
                m_nResult = *scripted;
            }
        } else if (!m_bEnded) {
            RunModalEventLoop(this);
        }
    }
    // Taken before DestroyWindow, so code that runs during the destruction cannot change the
    // answer.
    int result = m_nResult;
    if (m_hWnd) {
        DestroyWindow();
    }
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(CWnd* pParentWnd) {
    if (pParentWnd) {
        m_pParentWnd = pParentWnd;
    }
    m_bModal = false;
    m_bEnded = false;
    if (!CreateFromTemplate(m_pParentWnd, false)) {
        return FALSE;
    }
    SendMessage(WM_INITDIALOG);
    // A dialog ended or destroyed during initialisation is not shown. If only ended, its window
    // still exists and Create returns TRUE.
    if (m_hWnd && !m_bEnded && !m_pTemplate->hidden) {
        ShowWindow(SW_SHOW);
    }
    return m_hWnd ? TRUE : FALSE;
}

void CDialog::EndDialog(int nResult) {
    MOR_CHECK_GUI_THREAD(return );
    m_nResult = nResult;
    m_bEnded = true;
    if (m_bModal) {
        EndModalEventLoop(this, nResult);
    } else {
        ShowWindow(SW_HIDE);
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A mapped WM_INITDIALOG handler replaces OnInitDialog altogether. The value returned here is
    // the focus flag that DoModal reads.
    if (message == WM_INITDIALOG && !FindMessageHandler(WM_INITDIALOG)) {
        return OnInitDialog();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    // An override that skips this base method must call UpdateData(FALSE) itself, or the controls
    // do not show the members' values.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    // Closing the window is Cancel, as the platform's dialog manager makes it.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    if (dx.Failed()) {
        // The focus goes to the control of the last DDX call, so in DoDataExchange each DDV check
        // must directly follow the DDX call it checks.
        if (CWnd* control = GetDlgItem(dx.m_idLastControl)) {
            control->SetFocus();
        }
        return FALSE;
    }
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::NextDlgCtrl() {
    CWnd* focus = GetFocus();
    CWnd* next = focus ? GetNextDlgTabItem(focus, FALSE) : nullptr;
    if (next) {
        next->SetFocus();
    }
}

void CDialog::PrevDlgCtrl() {
    CWnd* focus = GetFocus();
    CWnd* previous = focus ? GetNextDlgTabItem(focus, TRUE) : nullptr;
    if (previous) {
        previous->SetFocus();
    }
}

DWORD CDialog::GetDefID() const {
    return m_nDefID ? m_nDefID : static_cast<DWORD>(IDOK);
}

void CDialog::MapDialogRect(CRect* pRect) const {
    // The edges are converted one by one, so a width can differ from the same width converted
    // alone: 1 to 4 becomes 1 to 6, 5 pixels wide, while 3 units give 4.
    pRect->left = DialogUnitsToPixelsX(pRect->left);
    pRect->right = DialogUnitsToPixelsX(pRect->right);
    pRect->top = DialogUnitsToPixelsY(pRect->top);
    pRect->bottom = DialogUnitsToPixelsY(pRect->bottom);
}

void CDialog::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (nChar == VK_RETURN) {
        // Enter presses the focused push button, else the default one.
        CWnd* focus = GetFocus();
        // Only a push button directly on this dialog counts; with the focus elsewhere, Enter goes
        // to the default button.
        if (focus && qobject_cast<QPushButton*>(WindowWidget(focus)) &&
            focus->GetParent() == this) {
            SendMessage(WM_COMMAND,
                        MAKEWPARAM(static_cast<unsigned>(focus->GetDlgCtrlID()), BN_CLICKED),
                        reinterpret_cast<LPARAM>(focus->m_hWnd));
            return;
        }
        UINT id = GetDefID();
        CWnd* button = GetDlgItem(static_cast<int>(id));
        // A disabled default button swallows Enter. With no such control the command is still
        // sent, so a dialog without an OK button still reaches OnOK.
        if (!button || button->IsWindowEnabled()) {
            SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
        }
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}
