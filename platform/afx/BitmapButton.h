#pragma once
// A push button that shows a bitmap of the resource table.

#include "platform/afx/Button.h"

class CBitmapButton : public CButton {
public:
    // Up, down (pressed), focused and disabled pictures; only the first is required.
    BOOL LoadBitmaps(UINT nIDUp, UINT nIDDown = 0, UINT nIDFocus = 0, UINT nIDDisabled = 0);
    void SizeToContent();

private:
    UINT m_nUp = 0;
};
