/*
 * Describes the About box as a constant template and hands it to CDialog. The one button carries
 * the id IDOK and no handler is mapped here, so answering it is left to the base class.
 */
#include "logsorter/CAboutDlg.h"

#include "platform/afx/DialogTemplate.h"

namespace mor::logsorter {
namespace {

const DialogTemplate kAboutDlg{.id = 100,
                               .caption = "About Sortavo",
                               .cx = 180,
                               .cy = 62,
                               .controls = {
                                   Static(0, "Morvest Log File Sorter", {12, 10, 156, 10}),
                                   Static(0, "Sortavo", {12, 24, 156, 10}),
                                   PushButton(IDOK, "OK", {124, 40, 44, 14}, BS_DEFPUSHBUTTON),
                               }};

} // namespace

CAboutDlg::CAboutDlg() : CDialog(kAboutDlg) {}

} // namespace mor::logsorter
