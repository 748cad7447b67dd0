/*
 * Runs a set of pages as one modal dialog, under a tab bar or as a wizard. DoModal sizes the
 * template from the pages and adds the buttons, then OnInitDialog creates the page windows and the
 * tabs. From there button presses go through PressButton and page changes through SetActivePage,
 * which share m_nActive, -1 while no page has been shown. Wizard mode must be set before DoModal,
 * since the choice of buttons and tabs depends on it.
 */
#include "platform/afx/PropertySheet.h"

#include "platform/afx/PropertyPage.h"
#include "platform/afx/qt/AfxQt.h"

#include <QTabBar>

using namespace mor::afx;

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 7;
constexpr int kTabHeight = 24;

} // namespace

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(m_template, pParentWnd), m_nStartPage(iSelectPage) {
    m_template.caption = caption;
    // Pixels, because DoModal converts the page sizes before it fills this template in.
    m_template.units = TemplateUnits::Pixels;
    MapCommandFn(ID_WIZBACK, BN_CLICKED, [this] { PressButton(PSBTN_BACK); });
    MapCommandFn(ID_WIZNEXT, BN_CLICKED, [this] { PressButton(PSBTN_NEXT); });
    MapCommandFn(ID_WIZFINISH, BN_CLICKED, [this] { PressButton(PSBTN_FINISH); });
    MapCommandFn(ID_APPLY_NOW, BN_CLICKED, [this] { PressButton(PSBTN_APPLYNOW); });
    MapCommandFn(IDOK, BN_CLICKED, [this] { PressButton(PSBTN_OK); });
    MapCommandFn(IDCANCEL, BN_CLICKED, [this] { PressButton(PSBTN_CANCEL); });
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (pPage) {
        // Only the pointer is kept and the sheet never deletes it, so the page must live as long
        // as the sheet uses it. Before the window exists this is all that happens; OnInitDialog
        // creates the page later.
        m_pages.push_back(pPage);
        if (m_hWnd) {
            pPage->CreatePage(this);
            Layout();
        }
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(m_nActive);
}

int CPropertySheet::DoModal() {
    // The sheet is as large as its largest page plus the buttons.
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : m_pages) {
        const DialogTemplate& t = page->GetTemplate();
        // Pages may mix units, so sizes in dialog units are converted before they are compared.
        const bool dlu = t.units != TemplateUnits::Pixels;
        width = std::max(width, dlu ? DialogUnitsToPixelsX(t.cx) : t.cx);
        height = std::max(height, dlu ? DialogUnitsToPixelsY(t.cy) : t.cy);
    }
    const int top = m_bWizard ? kMargin : kTabHeight;
    // The width never falls below four button slots: 4 * (75 + 7) + 7 = 335. A page 200 wide needs
    // only 214 with its margins and still gets 335.
    width = std::max(width + 2 * kMargin, 4 * (kButtonWidth + kMargin) + kMargin);
    const int buttonsY = top + height + kMargin;
    m_template.cx = width;
    m_template.cy = buttonsY + kButtonHeight + kMargin;
    // Emptied so that a second DoModal does not add the buttons twice.
    m_template.controls.clear();
    auto button = [&](UINT id, const char* text, int slot) {
        // Slots are anchored to the right edge. At width 335, slot 0 starts at 335 - 4 * 82 = 7
        // and slot 3 at 253, which ends at 328 and leaves the margin of 7.
        int x = width - (4 - slot) * (kButtonWidth + kMargin);
        m_template.controls.push_back(
            PushButton(id, text, {x, buttonsY, kButtonWidth, kButtonHeight}));
    };
    if (m_bWizard) {
        button(ID_WIZBACK, "< &Back", 0);
        button(ID_WIZNEXT, "&Next >", 1);
        button(ID_WIZFINISH, "&Finish", 2);
        button(IDCANCEL, "Cancel", 3);
    } else {
        button(IDOK, "OK", 1);
        button(IDCANCEL, "Cancel", 2);
        button(ID_APPLY_NOW, "&Apply", 3);
    }
    return CDialog::DoModal();
}

void CPropertySheet::UpdateApplyButton() {
    // A wizard has no Apply button, and before the window exists there is none either; both cases
    // end here.
    CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr;
    if (!apply) {
        return;
    }
    bool modified = false;
    for (const CPropertyPage* page : m_pages) {
        modified = modified || page->IsModified();
    }
    apply->EnableWindow(modified ? TRUE : FALSE);
}

BOOL CPropertySheet::OnInitDialog() {
    for (CPropertyPage* page : m_pages) {
        // All pages are created up front and hidden, so OK, Apply and Cancel also reach pages that
        // were never shown.
        page->CreatePage(this);
        page->ShowWindow(SW_HIDE);
    }
    if (!m_bWizard) {
        auto* tabs = new QTabBar(ClientWidget(this));
        for (CPropertyPage* page : m_pages) {
            // Tabs are added in the order of m_pages, so a tab's index is also its page index.
            tabs->addTab(ToQt(page->GetCaption()));
        }
        tabs->setGeometry(kMargin, 0, m_template.cx - 2 * kMargin, kTabHeight);
        tabs->setObjectName("morAfxTabs");
        QObject::connect(tabs, &QTabBar::tabBarClicked, tabs, [this, tabs](int index) {
            // A click beside the tabs arrives as index -1, for which GetPage gives null and the
            // change is refused.
            if (!SetActivePage(index)) {
                QSignalBlocker block(tabs);
                tabs->setCurrentIndex(m_nActive);
            }
        });
        tabs->show();
    }
    // A start number past the end gives the last page: 7 with three pages becomes min(7, 2) = 2.
    // With no pages the result is -1 and nothing is activated.
    int start = std::min(static_cast<int>(m_nStartPage), GetPageCount() - 1);
    if (start >= 0) {
        // Forgets the page of an earlier run, so the start page is shown without asking an old one
        // whether it may be left.
        m_nActive = -1;
        SetActivePage(start);
    }
    ShowButtons();
    return TRUE;
}

void CPropertySheet::Layout() {
    const int top = m_bWizard ? kMargin : kTabHeight;
    for (CPropertyPage* page : m_pages) {
        if (QWidget* w = WindowWidget(page)) {
            w->move(kMargin, top);
        }
    }
}

BOOL CPropertySheet::SetActivePage(int nPage) {
    CPropertyPage* next = GetPage(nPage);
    if (!next) {
        return FALSE;
    }
    // The current page is asked first. If its OnKillActive refuses, the shown page and m_nActive
    // stay as they were. Choosing the page already shown skips the question but still runs
    // OnSetActive.
    if (CPropertyPage* current = GetActivePage(); current && nPage != m_nActive) {
        if (!current->OnKillActive()) {
            return FALSE;
        }
        current->ShowWindow(SW_HIDE);
    }
    Layout();
    // Set before OnSetActive, so a page that asks the sheet for the active index from there finds
    // itself.
    m_nActive = nPage;
    next->ShowWindow(SW_SHOW);
    next->OnSetActive();
    if (auto* tabs =
            ClientWidget(this) ? ClientWidget(this)->findChild<QTabBar*>("morAfxTabs") : nullptr) {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(nPage);
    }
    return TRUE;
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
    m_dwWizardButtons = dwFlags;
    ShowButtons();
}

void CPropertySheet::ShowButtons() {
    // The flags may be set before the window exists; OnInitDialog calls this again and applies
    // them then.
    if (!m_hWnd || !m_bWizard) {
        return;
    }
    if (CWnd* back = GetDlgItem(ID_WIZBACK)) {
        back->EnableWindow((m_dwWizardButtons & PSWIZB_BACK) != 0);
    }
    // Next and Finish replace each other: either finish flag hides Next and shows Finish.
    // PSWIZB_DISABLEDFINISH alone shows it greyed out.
    const bool finish = (m_dwWizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (CWnd* next = GetDlgItem(ID_WIZNEXT)) {
        next->EnableWindow((m_dwWizardButtons & PSWIZB_NEXT) != 0);
        next->ShowWindow(finish ? SW_HIDE : SW_SHOW);
    }
    if (CWnd* fin = GetDlgItem(ID_WIZFINISH)) {
        fin->ShowWindow(finish ? SW_SHOW : SW_HIDE);
        fin->EnableWindow((m_dwWizardButtons & PSWIZB_FINISH) != 0);
    }
}

void CPropertySheet::PressButton(int nButton) {
    CPropertyPage* page = GetActivePage();
    switch (nButton) {
    case PSBTN_BACK:
        // The flag is tested here too, because a call from code is not stopped by a greyed button.
        // SetActivePage still runs OnKillActive, and on the first page it refuses index -1.
        if (page && m_bWizard && (m_dwWizardButtons & PSWIZB_BACK) && page->OnWizardBack() != -1) {
            SetActivePage(m_nActive - 1);
        }
        break;
    case PSBTN_NEXT:
        if (page && m_bWizard && (m_dwWizardButtons & PSWIZB_NEXT) && page->OnWizardNext() != -1) {
            SetActivePage(m_nActive + 1);
        }
        break;
    case PSBTN_FINISH:
        // Finish changes no page, so it has to call OnKillActive itself to have the last page's
        // data exchanged.
        if (page && m_bWizard && (m_dwWizardButtons & PSWIZB_FINISH) && page->OnKillActive() &&
            page->OnWizardFinish()) {
            EndDialog(ID_WIZFINISH_RESULT);
        }
        break;
    case PSBTN_OK:
    case PSBTN_APPLYNOW:
        // Only the active page is asked; a page shown earlier was asked when it was left. A
        // refusal keeps the sheet open with nothing applied.
        if (page && !page->OnKillActive()) {
            break;
        }
        for (CPropertyPage* p : m_pages) {
            if (p->m_hWnd) {
                p->OnOK();
                p->OnApply();
            }
        }
        if (nButton == PSBTN_OK) {
            EndDialog(IDOK);
        }
        break;
    case PSBTN_CANCEL:
        for (CPropertyPage* p : m_pages) {
            if (p->m_hWnd) {
                p->OnCancel();
            }
        }
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}
