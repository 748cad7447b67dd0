#pragma once
// A document's window: always opens maximised.

#include "platform/afx/MDIChildWnd.h"

namespace mor::logsorter {

class CChildFrame : public CMDIChildWnd {
public:
    void ActivateFrame(int nCmdShow = -1) override;
};

} // namespace mor::logsorter
