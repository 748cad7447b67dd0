#pragma once
// Qt menus showing a CMenu's items and states.

#include <QMenu>
#include <QMenuBar>

class CMenu;
class CWnd;

namespace mor::afx {

// Fills `menu` from `source`; each pop-up runs its owner's update pass when it opens. Chosen
// items carry their command id in the action's data.
void BuildQMenu(QMenu* menu, CMenu* source, CWnd* owner);
// Fills a frame's menu bar; a chosen item is sent to `owner` as WM_COMMAND.
void BuildMenuBar(QMenuBar* bar, CMenu* source, CWnd* owner);

} // namespace mor::afx
