#pragma once
// Closes descriptors on a thread of its own. The last close of a removed folder, or of a file
// another replaced, frees what it held: on a disk mounted to discard freed blocks that waits for
// the disk, and a big file's cached pages are dropped one by one (a few milliseconds for 16 MiB).
// The caller, often the GUI thread, hands the descriptor over instead of waiting.

namespace mor::win {

// Takes `fd` over; it is closed soon after, off the caller's thread.
void ReleaseOnItsOwnThread(int fd);

// Waits until every descriptor handed over so far is closed (what they held is given back).
void FinishReleasing();

} // namespace mor::win
