#pragma once
// The window of a user control: a child of its container's window, with the kit's timers and
// controls. The control object behind it decides what happens; this is only its window.

#include "platform/vb/VbContainer.h"

namespace mor::vb {

class VbUserControl : public VbContainer {
public:
    VbUserControl();
    ~VbUserControl() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* parent, UINT id, const CRect& rect);
};

} // namespace mor::vb
