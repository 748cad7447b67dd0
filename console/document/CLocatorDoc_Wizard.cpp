// Fitting a wizard sheet: narrower than the framework makes it, its buttons centred beneath.

#include "console/document/CLocatorDoc.h"

#include "platform/afx/PropertyPage.h"
#include "platform/afx/PropertySheet.h"

#include <algorithm>

namespace {

// Where a child window stands in its parent's client area.
CRect ClientPlace(const CWnd& parent, const CWnd& child) {
    CRect place;
    child.GetWindowRect(&place);
    parent.ScreenToClient(&place);
    return place;
}

} // namespace

void CLocatorDoc::LayoutWizardButtons(CPropertySheet* sheet, int widthReduction) {
    if (sheet == nullptr || sheet->m_hWnd == nullptr) {
        return;
    }
    CWnd* back = sheet->GetDlgItem(ID_WIZBACK);
    CWnd* next = sheet->GetDlgItem(ID_WIZNEXT);
    CWnd* cancel = sheet->GetDlgItem(IDCANCEL);
    CWnd* finish = sheet->GetDlgItem(ID_WIZFINISH);
    if (back == nullptr || next == nullptr || cancel == nullptr || finish == nullptr) {
        return;
    }
    const CRect backPlace = ClientPlace(*sheet, *back);
    const int w = backPlace.Width();
    constexpr int kGap = 5;

    // Narrower, but every page and the row of three buttons stay whole, with the margin the
    // pages have on their left on both sides.
    CRect client;
    sheet->GetClientRect(&client);
    int needed = 3 * w + kGap;
    int margin = 0;
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        const CPropertyPage* page = sheet->GetPage(i);
        if (page != nullptr && page->m_hWnd != nullptr) {
            const CRect place = ClientPlace(*sheet, *page);
            margin = std::max(margin, place.left);
            needed = std::max(needed, place.Width());
        }
    }
    const int width =
        std::min(client.Width(), std::max(client.Width() - widthReduction, needed + 2 * margin));
    CRect window;
    sheet->GetWindowRect(&window);
    sheet->MoveWindow(window.left, window.top, width, client.Height());

    // Every page once, so that each has been laid out, then back to the one shown.
    const int active = sheet->GetActiveIndex();
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        sheet->SetActivePage(i);
    }
    if (active >= 0) {
        sheet->SetActivePage(active);
    }

    sheet->GetClientRect(&client);
    const int x = (client.Width() - 3 * w - kGap) / 2;
    const int y = backPlace.top;
    const int h = backPlace.Height();
    back->MoveWindow(x, y, w, h);
    next->MoveWindow(x + w, y, w, h);
    finish->MoveWindow(x + w, y, w, h);
    cancel->MoveWindow(x + 2 * w + kGap, y, w, h);
}
