#pragma once
// A view over a drawing larger than its window: OnDraw draws in the drawing's coordinates and
// the scroll position moves the origin.

#include "platform/afx/View.h"

class CScrollView : public CView {
public:
    static constexpr CSize sizeDefault{0, 0};

    void SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage = sizeDefault,
                        const CSize& sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalSize; }
    CPoint GetScrollPosition() const { return m_scrollPos; }
    void ScrollToPosition(CPoint pt);
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnSize(UINT nType, int cx, int cy) override;

protected:
    int m_nMapMode = MM_TEXT;
    CSize m_totalSize;
    CSize m_pageSize;
    CSize m_lineSize;
    CPoint m_scrollPos;
};
