#pragma once
// Saving what Picture1 shows, every cell with its labels and overlays: SaveFile to a name the
// container gives (JPEG for a name ending in "jpg", a bitmap otherwise), the numbered snapshot
// bitmaps of the save folder, and the display's generic commands.

#include "readerctl/core/CommandRow.h"

#include <string>

namespace mor::readerctl {

class ControlContext;

// The picture to `fileName` (a Windows path). Its folder becomes the save folder, and the
// snapshot numbering follows that folder's snapshots. A file that cannot be written is left as
// it was, and the user is told.
void SaveFile(ControlContext& control, const std::string& fileName);
// The next numbered snapshot of the save folder, told to the container by its name; "Disk
// Full" when 1.5 MB are not free.
Result<void> TakeSnapshot(ControlContext& control);
// Asks, and on Yes deletes every snapshot of the save folder.
Result<void> AskDeleteSnapshots(ControlContext& control);

// The generic commands of the display: 109 a snapshot, 110 deleting the snapshots, 172 image
// adjustments taking effect.
CommandRows DisplayCommands();

} // namespace mor::readerctl
