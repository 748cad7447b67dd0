#pragma once
// The numbers of Custom that the unit link's rows answer, named by what each asks. The numbers
// are the container's, so a number here never changes; where a row raises a unit request, the
// request's code is most often the same number.

#include <cstdint>

namespace mor::readerctl {

enum class UnitCommand : int16_t {
    DiskMap = 101,            // the disk map, now or once play stops
    CameraTitles = 102,       // sent at once
    ReadPointer = 103,        // sent at once with the container's block and field
    Block2MB = 104,           // sent at once with the container's block
    CameraMask = 106,         // sent at once
    FlushOrDialUpCheck = 113, // 0 empties the socket's input; else whether a dial-up is up
    LiveLookIn = 114,
    Playback = 115,
    ConnectPriority = 117,
    ConnectionRole = 120,
    ImageQuality = 124,
    SlowLink = 125,         // param1 0: the link is slow
    ConnectionDialog = 131, // the operator picks the unit
    MenuBlock = 137,
    KeyCode = 138,
    UnitLog = 156,      // the log between two unit times
    DiskRequest7 = 157, // the disk request of type 7
    Unprotect = 162,    // the blocks of two disk-map entries
    EraseDisk = 164,
    Protect = 165,
    ShowUnitLog = 167, // asked of a linked unit, else the one kept is shown
    Wallet = 169,      // asked of a mobile unit, else the one kept is shown
    EraseBlocks = 173,
    SetUnitDate = 178,
    ReadUnitDate = 179,
    UnitOption = 183,
    UnitLogWhileLinked = 184,
    ChooseDisk = 1003, // another disk of a several-disk unit; its map is asked for
    DiskList = 1004,
};

} // namespace mor::readerctl
