/*
 * Creates the control's window as a visible child and leaves everything else to its base.
 */
#include "platform/vb/VbUserControl.h"

namespace mor::vb {

VbUserControl::VbUserControl() = default;
VbUserControl::~VbUserControl() = default;

BOOL VbUserControl::Create(CWnd* parent, UINT id, const CRect& rect) {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

} // namespace mor::vb
