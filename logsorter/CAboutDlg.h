#pragma once
// Help, About: the program's name.

#include "platform/afx/Dialog.h"

namespace mor::logsorter {

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};

} // namespace mor::logsorter
