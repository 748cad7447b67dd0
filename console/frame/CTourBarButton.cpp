#include "console/frame/CTourBarButton.h"

#include "console/frame/CDomeBar.h"

void CTourBarButton::OnRButtonDown(UINT nFlags, CPoint point) {
    // A disabled button is still told of presses here: it steps nothing.
    if (!IsWindowEnabled()) {
        return;
    }
    if (auto* bar = dynamic_cast<CDomeBar*>(GetParent())) {
        bar->StepTour();
    }
    CButton::OnRButtonDown(nFlags, point);
}
