#pragma once
// The view of the DirectShow builds' second report template: it shows the document's current
// capture file, scaled to the view, while the document's display kind says a stored still is
// shown. A file that cannot be loaded is told once, not on every repaint.

#include "console/frame/StillFileNotice.h"
#include "console/mapview/CMemoView.h"

class CShowCapture : public CMemoView {
public:
    // The document's display kind while a stored still is shown.
    static constexpr int kStoredStill = 2;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

private:
    StillFileNotice m_notice;
};
