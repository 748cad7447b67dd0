/*
 * Hands right clicks to the parent bar, then to CButton.
 */
#include "console/frame/CTourBarButton.h"

#include "console/frame/CDomeBar.h"

void CTourBarButton::OnRButtonDown(UINT nFlags, CPoint point) {
    // Null under any other parent: no step.
    if (auto* bar = dynamic_cast<CDomeBar*>(GetParent())) {
        bar->StepTour();
    }
    CButton::OnRButtonDown(nFlags, point);
}
