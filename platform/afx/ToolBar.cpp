/*
 * Shows command buttons with pictures cut from one bitmap strip, each backed by a Qt tool button.
 * m_buttons holds the state; Layout derives m_rects and the widgets from it, index for index, and
 * ShowButton copies one button's look to its widget. A change to one button goes through Layout if
 * it can move or resize others, and otherwise only to its own widget. A click sends WM_COMMAND,
 * while the checked and enabled looks come back through OnUpdateCmdUI and SetButtonStyle. After a
 * layout, PlaceInFrame has the frame make room if the bar's thickness changed.
 */
#include "platform/afx/ToolBar.h"

#include "platform/afx/CmdUI.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Resources.h"
#include "platform/afx/qt/AfxQt.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace mor::afx;

// After a layout there is one entry per place in m_buttons, null at separators. A QPointer goes
// null by itself when Qt deletes the button along with its parent widget.
struct CToolBar::Widgets {
    std::vector<QPointer<QToolButton>> buttons;
};

namespace {

// Tells its bar when it was pressed and let go outside itself.
class ToolButton : public QToolButton {
public:
    ToolButton(QWidget* parent, std::function<void(QPoint)> dropped)
        : QToolButton(parent), m_dropped(std::move(dropped)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        m_pressed = e->button() == Qt::LeftButton;
        QToolButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Worked out before m_pressed is cleared below. Qt does not count a release outside the
        // button as a click, so one press does not give both a drop and a command.
        const bool dropped =
            e->button() == Qt::LeftButton && m_pressed && !rect().contains(e->position().toPoint());
        m_pressed = false;
        const QPoint at = e->globalPosition().toPoint();
        QToolButton::mouseReleaseEvent(e);
        if (dropped && isEnabled() && m_dropped) {
            m_dropped(at);
        }
    }

private:
    std::function<void(QPoint)> m_dropped;
    bool m_pressed = false;
};

// Writes a handler's answers into the button's style, each touching only its own bit. A text from
// the handler is ignored: labels come from SetButtonText.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        int i = static_cast<int>(m_nIndex);
        UINT style = m_pBar->GetButtonStyle(i) & ~TBBS_DISABLED;
        m_pBar->SetButtonStyle(i, bOn ? style : style | TBBS_DISABLED);
    }
    void SetCheck(int nCheck) override {
        int i = static_cast<int>(m_nIndex);
        UINT style = m_pBar->GetButtonStyle(i) & ~TBBS_CHECKED;
        m_pBar->SetButtonStyle(i, nCheck ? style | TBBS_CHECKED : style);
    }
    void SetText(const std::string&) override {}
};

} // namespace

CToolBar::CToolBar() : m_widgets(std::make_unique<Widgets>()) {}

// Defined here, where Widgets is a complete type, as unique_ptr needs to delete it.
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect rcBorders, UINT nID) {
    // All-zero borders leave m_borders as it is. Left and top are tested too because a border such
    // as (6, 2, 6, 2) has no width as a rectangle and counts as empty.
    if (!rcBorders.IsRectEmpty() || rcBorders.left || rcBorders.top) {
        m_borders = rcBorders;
    }
    return CreateBar(pParentWnd, dwStyle, nID);
}

// The id is kept even when no such bitmap is found; the buttons then get no picture and the answer
// is FALSE.
BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    m_nBitmap = nIDResource;
    Layout();
    return FindImage(ResourceKind::Bitmap, nIDResource) ? TRUE : FALSE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        if (b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
            b.width = 8;
        } else {
            // Separators use up no picture: in a row of button, separator, button, the buttons
            // take pictures 0 and 1.
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    Layout();
    return TRUE;
}

void CToolBar::SetSizes(CSize sizeButton, CSize sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    Layout();
}

// For a separator iImage is its width, not a picture number, and GetButtonInfo gives it back the
// same way.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    const Button before = b;
    b.id = nID;
    b.style = nStyle;
    if (nStyle & TBBS_SEPARATOR) {
        b.width = iImage;
        b.image = -1;
    } else {
        b.image = iImage;
    }
    // The XOR leaves the bits that changed. Only a change of kind, of wrapping or of separator
    // width moves other buttons and needs a full layout.
    if (((before.style ^ b.style) & (TBBS_SEPARATOR | TBBS_WRAPPED)) || before.width != b.width) {
        Layout();
    } else {
        ShowButton(static_cast<size_t>(nIndex));
    }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        nID = nStyle = 0;
        iImage = -1;
        return;
    }
    const Button& b = m_buttons[static_cast<size_t>(nIndex)];
    nID = b.id;
    nStyle = b.style;
    iImage = (b.style & TBBS_SEPARATOR) ? b.width : b.image;
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    const bool relayout = (b.style ^ nStyle) & (TBBS_SEPARATOR | TBBS_WRAPPED);
    b.style = nStyle;
    if (relayout) {
        Layout();
        return;
    }
    // The remaining bits move nothing, so they go straight to the widget without cutting the
    // picture out again.
    if (static_cast<size_t>(nIndex) < m_widgets->buttons.size()) {
        if (QToolButton* tb = m_widgets->buttons[static_cast<size_t>(nIndex)]) {
            tb->setEnabled(!(nStyle & TBBS_DISABLED));
            tb->setChecked((nStyle & TBBS_CHECKED) != 0);
        }
    }
}

void CToolBar::ShowButton(size_t index) {
    if (index >= m_widgets->buttons.size()) {
        return;
    }
    QToolButton* tb = m_widgets->buttons[index];
    // Separators have no widget.
    if (!tb) {
        return;
    }
    const Button& b = m_buttons[index];
    const AfxImage* strip = m_nBitmap ? FindImage(ResourceKind::Bitmap, m_nBitmap) : nullptr;
    tb->setChecked((b.style & TBBS_CHECKED) != 0);
    tb->setEnabled(!(b.style & TBBS_DISABLED));
    if (strip && b.image >= 0 && m_sizeImage.cx > 0) {
        // The strip is one row of equally sized pictures: with pictures 16 wide, number 3 starts
        // at x = 48.
        QImage piece =
            strip->image.copy(b.image * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
        tb->setIcon(QPixmap::fromImage(piece));
        tb->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    } else {
        tb->setIcon(QIcon());
    }
    tb->setText(ToQt(b.text));
    tb->setToolButtonStyle(b.text.empty() ? Qt::ToolButtonIconOnly
                           : strip        ? Qt::ToolButtonTextUnderIcon
                                          : Qt::ToolButtonTextOnly);
}

BOOL CToolBar::SetButtonText(int nIndex, const std::string& text) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return FALSE;
    }
    // The buttons share one size, so a longer text here can widen them all. The old size must be
    // taken before the text is stored.
    const CSize before = ButtonSize();
    m_buttons[static_cast<size_t>(nIndex)].text = text;
    // While the buttons keep their size only this one shows the change.
    if (ButtonSize() != before) {
        Layout();
    } else {
        ShowButton(static_cast<size_t>(nIndex));
    }
    return TRUE;
}

std::string CToolBar::GetButtonText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].text
                                              : std::string();
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

void CToolBar::GetItemRect(int nIndex, CRect* lpRect) const {
    *lpRect = nIndex >= 0 && static_cast<size_t>(nIndex) < m_rects.size()
                  ? m_rects[static_cast<size_t>(nIndex)]
                  : CRect();
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_buttons[static_cast<size_t>(i)].id == nIDFind) {
            return i;
        }
    }
    return -1;
}

void CToolBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
    m_borders = CRect(cxLeft, cyTop, cxRight, cyBottom);
    Layout();
}

// Sends the command that a click would send, without going through the widget. Separators,
// disabled buttons and id 0 send nothing.
void CToolBar::PressButton(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    const Button& b = m_buttons[static_cast<size_t>(nIndex)];
    if ((b.style & (TBBS_SEPARATOR | TBBS_DISABLED)) || b.id == 0) {
        return;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), 0);
}

// Gives the one size that all buttons share: m_sizeButton, enlarged when there are texts to fit
// the widest. With 24 by 22 buttons, pictures 15 high, a widest text of 40 and a font 13 high, the
// width is max(24, 40 + 6) = 46 and the height max(22, 15 + 13 + 6) = 34.
CSize CToolBar::ButtonSize() const {
    const QWidget* client = ClientWidget(this);
    const QFontMetrics metrics = client ? client->fontMetrics() : QFontMetrics(QFont());
    bool texts = false;
    int widest = 0;
    for (const Button& b : m_buttons) {
        if (!b.text.empty() && !(b.style & TBBS_SEPARATOR)) {
            texts = true;
            widest = std::max(widest, metrics.horizontalAdvance(ToQt(b.text)));
        }
    }
    if (!texts) {
        return m_sizeButton;
    }
    constexpr int kMargins = 6;
    const int textRow = m_nBitmap ? m_sizeImage.cy + metrics.height() : metrics.height();
    return CSize(std::max(m_sizeButton.cx, widest + kMargins),
                 std::max(m_sizeButton.cy, textRow + kMargins));
}

// Does nothing until the bar has its client widget. Items run from the left border, and
// TBBS_WRAPPED starts a new row after its item. With a left border of 6, two 24-wide buttons
// around an 8-wide separator lie at 6..30, 30..38 and 38..62.
void CToolBar::Layout() {
    QWidget* client = ClientWidget(this);
    if (!client) {
        return;
    }
    // A button keeps its widget (one per place); only places that change kind get a new one.
    std::vector<QPointer<QToolButton>>& widgets = m_widgets->buttons;
    // A QPointer does not own its button, so shrinking the vector alone would leave the surplus
    // buttons on the bar.
    for (size_t i = m_buttons.size(); i < widgets.size(); ++i) {
        delete widgets[i].data();
    }
    widgets.resize(m_buttons.size());
    m_rects.assign(m_buttons.size(), CRect());
    const CSize size = ButtonSize();
    int x = m_borders.left;
    int y = m_borders.top;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.style & TBBS_SEPARATOR) {
            delete widgets[i].data();
            widgets[i] = nullptr;
            m_rects[i] = CRect(x, y, x + b.width, y + size.cy);
            x += b.width;
        } else {
            m_rects[i] = CRect(CPoint(x, y), size);
            if (!widgets[i]) {
                // Both handlers hold the place and not the command id, so they act on whatever
                // SetButtonInfo or SetButtons has put there since.
                auto* tb = new ToolButton(client, [this, i](QPoint at) {
                    OnButtonDropped(static_cast<int>(i), CPoint(at.x(), at.y()));
                });
                tb->setAutoRaise(false);
                tb->setCheckable(true);
                QObject::connect(tb, &QToolButton::clicked, tb, [this, tb, i] {
                    // The checked look follows the command UI, not the click.
                    const int index = static_cast<int>(i);
                    // Qt has already toggled the checkable button when clicked arrives; this puts
                    // it back.
                    tb->setChecked((GetButtonStyle(index) & TBBS_CHECKED) != 0);
                    SendMessage(WM_COMMAND, MAKEWPARAM(GetItemID(index), BN_CLICKED), 0);
                });
                tb->show();
                widgets[i] = tb;
            }
            widgets[i]->setGeometry(ToQRect(m_rects[i]));
            ShowButton(i);
            x += size.cx;
        }
        if (b.style & TBBS_WRAPPED) {
            x = m_borders.left;
            y += size.cy;
        }
    }
    // This comes last because the size the bar asks for is read from the finished m_rects.
    PlaceInFrame();
}

void CToolBar::PlaceInFrame() {
    if (!m_pDockSite || !m_pDockSite->GetSafeHwnd() || !IsVisible()) {
        return;
    }
    // The size comes from the virtual CalcFixedLayout, so a bar of fixed size keeps its place.
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) == 0;
    const CSize wanted = CalcFixedLayout(TRUE, horizontal ? TRUE : FALSE);
    CRect now;
    GetClientRect(&now);
    // Only the thickness counts, the height of a horizontal bar or the width of a vertical one, so
    // a bar that merely grows longer does not lay out the frame again.
    if (horizontal ? now.Height() != wanted.cy : now.Width() != wanted.cx) {
        m_pDockSite->RecalcLayout();
    }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    if (m_fixedSize.cx > 0 || m_fixedSize.cy > 0) {
        return m_fixedSize;
    }
    int right = 0;
    int bottom = 0;
    for (const CRect& r : m_rects) {
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    // The rectangles start at the left and top borders, so only the right and bottom ones are
    // added. ButtonSize gives a bar without buttons its height.
    return CSize(right + m_borders.right, std::max(bottom, ButtonSize().cy) + m_borders.bottom);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (b.style & TBBS_SEPARATOR) {
            continue;
        }
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = b.id;
        // Unlike in the status bar, the caller's bDisableIfNoHndler is passed on for the buttons.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
