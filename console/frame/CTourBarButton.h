#pragma once
// The dialog bar's Tour button: for a HelixDome a right click steps the tour it starts, 1 to 4
// and round again.

#include "platform/afx/Button.h"

class CTourBarButton : public CButton {
public:
    void OnRButtonDown(UINT nFlags, CPoint point) override;
};
