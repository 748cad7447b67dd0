/*
 * Builds the main window and keeps its bars and menu in step with the sorter's state. The
 * constructor maps the commands that show, hide and tick the two bars; window creation then makes
 * both bars and gives up if either fails. The menu switch remembers the id it last loaded and acts
 * only on a change. The tool bar's picture is painted from filled rectangles.
 */
#include "logsorter/CMainFrame.h"

#include "logsorter/CSortavoDoc.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"

namespace mor::logsorter {
namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, 0xE701, 0xE702, 0xE703};
const char* const kIndicatorTexts[] = {"CAP", "NUM", "SCRL"};
constexpr UINT kToolBarButtons[] = {ID_FILE_OPEN, ID_FILE_SAVE_AS, ID_SEPARATOR, ID_FILE_PRINT,
                                    ID_FILTER,    ID_SEPARATOR,    ID_APP_ABOUT};

// One 16 by 15 image at `left`: a few strokes in the pen's colour.
void Strokes(CDC& dc, int left, COLORREF color, std::initializer_list<CRect> parts) {
    // Each rectangle is copied, since the list's elements are const and the shift to the image's
    // left edge changes it.
    for (CRect r : parts) {
        r.OffsetRect(left, 0);
        dc.FillSolidRect(&r, color);
    }
}

} // namespace

CMainFrame::CMainFrame() {
    MapCommandRange(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, &CMainFrame::OnBarCheck);
    MapUpdateUI(AFX_IDW_TOOLBAR, &CMainFrame::OnUpdateBar);
    MapUpdateUI(AFX_IDW_STATUS_BAR, &CMainFrame::OnUpdateBar);
}

void CMainFrame::OnBarCheck(UINT nID) {
    // The toggle reads the bar's present visibility, so there is no second flag to keep in step.
    if (CControlBar* bar = GetControlBar(nID)) {
        ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    }
}

void CMainFrame::OnUpdateBar(CCmdUI* pCmdUI) {
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && bar->IsWindowVisible() ? 1 : 0);
}

int CMainFrame::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // The count of 7 includes the two separators; the five commands follow the order of the images
    // in DrawToolBarImages.
    if (!m_wndToolBar.CreateEx(this, 0,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadBitmap(kToolBarBitmap) || !m_wndToolBar.SetButtons(kToolBarButtons, 7)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4)) {
        return -1;
    }
    // Pane 0 is kept for messages, so texts lag panes by one: pane 1 shows "CAP".
    for (int i = 1; i < 4; ++i) {
        m_wndStatusBar.SetPaneText(i, kIndicatorTexts[i - 1]);
    }
    m_wndStatusBar.SetPaneText(0, "Ready");
    return 0;
}

void CMainFrame::DrawToolBarImages(CDC& dc) {
    const COLORREF ink = RGB(0, 0, 0);
    // Open: a folder.
    Strokes(dc, 0, RGB(192, 160, 0), {{1, 4, 15, 13}});
    Strokes(dc, 0, ink, {{1, 3, 7, 4}, {1, 13, 15, 14}});
    // Save As: a disk.
    Strokes(dc, 16, RGB(0, 0, 128), {{2, 1, 14, 14}});
    Strokes(dc, 16, RGB(255, 255, 255), {{4, 2, 12, 7}});
    // Print: a printer with its page.
    Strokes(dc, 32, RGB(255, 255, 255), {{4, 1, 12, 6}});
    Strokes(dc, 32, RGB(128, 128, 128), {{1, 6, 15, 12}});
    Strokes(dc, 32, ink, {{4, 12, 12, 14}});
    // Filter: a funnel.
    for (int row = 0; row < 7; ++row) {
        // Each row loses a pixel on both sides: row 0 spans x 1 to 15, row 6 spans 7 to 9, as wide
        // as the stem below.
        Strokes(dc, 48, ink, {{1 + row, 2 + row, 15 - row, 3 + row}});
    }
    Strokes(dc, 48, ink, {{7, 9, 9, 14}});
    // About: a question mark.
    Strokes(dc, 64, RGB(0, 0, 160), {{5, 2, 11, 4}, {10, 3, 12, 8}, {7, 7, 10, 9}, {7, 11, 9, 13}});
}

void CMainFrame::ShowDocumentMenu(bool documentOpen) {
    const UINT id = documentOpen ? 129 : 128;
    // Repeated calls for the same state stop here, without reloading the menu or redrawing the
    // bar.
    if (m_nShownMenu == id) {
        return;
    }
    m_nShownMenu = id;
    m_menu.LoadMenu(id);
    DrawMenuBar();
}

} // namespace mor::logsorter
