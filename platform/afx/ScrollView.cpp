/*
 * Keeps a scroll position within the drawing and hands it to the device context as the viewport
 * origin, with new sizes and window resizes going back through ScrollToPosition to be clamped
 * again.
 */
#include "platform/afx/ScrollView.h"

#include "platform/afx/DC.h"

void CScrollView::SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage,
                                 const CSize& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalSize = sizeTotal;
    // A zero width asks for the defaults: a total of 2000 by 1000 gives a page of 200 by 100 and a
    // line of 20 by 10.
    m_pageSize = sizePage.cx ? sizePage : CSize(sizeTotal.cx / 10, sizeTotal.cy / 10);
    m_lineSize = sizeLine.cx ? sizeLine : CSize(m_pageSize.cx / 10, m_pageSize.cy / 10);
    ScrollToPosition(m_scrollPos);
}

void CScrollView::ScrollToPosition(CPoint pt) {
    CRect client;
    GetClientRect(&client);
    // The position stays where the whole window still shows drawing.
    int maxX = std::max(0, m_totalSize.cx - client.Width());
    int maxY = std::max(0, m_totalSize.cy - client.Height());
    CPoint clamped(std::clamp(pt.x, 0, maxX), std::clamp(pt.y, 0, maxY));
    if (clamped != m_scrollPos) {
        m_scrollPos = clamped;
        Invalidate(TRUE);
    }
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    pDC->SetMapMode(m_nMapMode);
    // A page starts at the drawing's origin, wherever the window is scrolled.
    if (!pDC->IsPrinting()) {
        pDC->SetViewportOrg(-m_scrollPos.x, -m_scrollPos.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::OnSize(UINT, int, int) {
    ScrollToPosition(m_scrollPos);
}
