/*
 * Keeps one brightness position and passes each new one on. Scroll messages go through
 * NextPosition, which works out and limits the value, and then Take, which updates the member and
 * the bar before calling store and then apply.
 */
#include "console/dialogs/video/CBrightnessDlg.h"

#include "platform/afx/ScrollBar.h"

#include <algorithm>

const DialogTemplate& CBrightnessDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Brightness",
        .cx = 150,
        .cy = 47,
        .controls = {
            Static(IDC_STATIC, "0                  &Brighter >>             63 ", {4, 4, 142, 8}),
            Scroll(IDC_BRIGHTNESS, {4, 14, 142, 10}, SBS_HORZ | WS_TABSTOP),
            PushButton(IDOK, "OK", {20, 29, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDC_DEFAULT, "&Default", {80, 29, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

// A line step moves by 6 and stops at the ends: 6 goes to 0, 7 to 1, 56 to 62 and 57 to 63. The
// range then limits the result, so with a range of 40 a step right from 38 gives 44 and ends at
// 40.
int CBrightnessDlg::NextPosition(int position, UINT code, UINT thumb, int range) {
    int next = position;
    switch (code) {
    case SB_LINELEFT:
        next = position <= 6 ? 0 : position - 6;
        break;
    case SB_LINERIGHT:
        next = position < 57 ? position + 6 : kMaxBrightness;
        break;
    case SB_THUMBPOSITION:
        next = static_cast<int>(thumb);
        break;
    // Since tracking is ignored, a dragged thumb takes effect when it is released.
    default: // page steps, tracking and the end of a scroll keep the position
        break;
    }
    return std::clamp(next, 0, std::clamp(range, 0, kMaxBrightness));
}

// m_nRange is declared before m_nPosition and so is initialised first, which the second clamp
// depends on.
CBrightnessDlg::CBrightnessDlg(int range, int position, Actions actions, CWnd* pParent)
    : CDialog(Template(), pParent), m_nRange(std::clamp(range, 0, kMaxBrightness)),
      m_nPosition(std::clamp(position, 0, m_nRange)), m_actions(std::move(actions)) {}

BOOL CBrightnessDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* bar = GetDlgItem<CScrollBar>(IDC_BRIGHTNESS)) {
        bar->SetScrollRange(0, m_nRange);
        bar->SetScrollPos(m_nPosition);
    }
    return TRUE;
}

void CBrightnessDlg::Take(int position) {
    m_nPosition = position;
    if (auto* bar = GetDlgItem<CScrollBar>(IDC_BRIGHTNESS)) {
        bar->SetScrollPos(position);
    }
    if (m_actions.store) {
        m_actions.store(position);
    }
    if (m_actions.apply) {
        m_actions.apply(position);
    }
}

void CBrightnessDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    Take(NextPosition(m_nPosition, nSBCode, nPos, m_nRange));
}

// IDC_DEFAULT equals IDCANCEL, so Esc ends up here as well as the button. When neither action is
// set, the position stays as it is.
void CBrightnessDlg::OnCancel() {
    if (m_actions.store || m_actions.apply) {
        Take(kDefaultBrightness);
    }
    EndDialog(IDC_DEFAULT);
}
