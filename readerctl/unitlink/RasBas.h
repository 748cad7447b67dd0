#pragma once
// The dial's notifier and the words it shares with the dial loop: the last state and error the
// service reported, and whether the progress window shows the states.

#include <cstdint>
#include <string>

namespace mor::readerctl {

class frmDialUpProgress;

struct DialLinkWords {
    uint32_t LastRasState = 0;
    uint32_t LastRasError = 0;
    int16_t ShowDialProgress = 0;
    // Where the states are shown while ShowDialProgress is 1.
    frmDialUpProgress* progress = nullptr;
};
// The library's words on this thread.
DialLinkWords& DialLink();

// Stores the error before the state, so the loop, which tests the error first, never takes an
// error reported with a state for that state alone.
void RasDialCallback(uint32_t Message, uint32_t State, uint32_t Error);
std::string RasStateName(uint32_t State);

} // namespace mor::readerctl
