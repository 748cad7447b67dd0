#pragma once
// The mobile unit's log and wallet as the control keeps them in its data folder, and the
// viewer that shows them: the program of the "AppFilePath" setting, else the desktop's viewer,
// started with the file as its one argument, never through a command line.

#include "platform/base/Result.h"

#include <cstdint>
#include <span>

namespace mor::readerctl {

class ControlSettings;

inline constexpr const char* kUnitLogFile = "rq9log.dat";
inline constexpr const char* kUnitWalletFile = "rq9wallet.dat";

// The file's text as the unit sent it, zero bytes left out. Written beside the old file and
// renamed over it, so a failed write leaves the old one whole; refused while the control has
// no data folder, rather than written at a drive's root.
Result<void> WriteUnitFile(const ControlSettings& settings, const char* name,
                           std::span<const uint8_t> data);
// Shows the kept file in the viewer; nothing when there is no such file.
Result<void> ShowUnitFile(const ControlSettings& settings, const char* name);

} // namespace mor::readerctl
