#pragma once
// The grids the activity grid editor holds and its requests to the unit: a camera's grid is
// asked for the first time the camera is chosen, and the unit's answers fill the grids in the
// order they were asked, whichever camera the operator looks at meanwhile. No window here: the
// editor draws what this holds.

#include "readerctl/browse/clsActGrid.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>

namespace mor::readerctl {

class ActGridAnswers {
public:
    static constexpr int kMaxCameras = 16;

    // `count` empty grids (0 to 16; more are cut to 16), nothing asked.
    void Reset(int count);
    // Frees the grids as the window unloads; the count and the requests stay, so an answer
    // still on its way is taken in turn and goes nowhere.
    void DropGrids();
    int Count() const { return m_count; }
    // The camera's grid; nullptr for a camera past the count.
    clsActGrid* Grid(int camera) const;

    // The camera was chosen: true when its grid was never asked for (it is now, and the unit's
    // answer goes to it in turn); false when it was, or the camera has no grid.
    bool AskOnce(uint8_t camera);
    bool Waiting() const { return !m_asked.empty(); }

    // Byte `index` of the answer to the oldest request; the 32nd byte ends that answer. False,
    // and nothing changed, when nothing is asked.
    bool SetByte(uint8_t index, uint8_t value);
    // A whole answer to the oldest request: its first 32 bytes become the grid, zeros after a
    // short answer. False, and nothing changed, when nothing is asked.
    bool Receive(std::span<const uint8_t> bytes);

private:
    std::array<std::unique_ptr<clsActGrid>, kMaxCameras> m_grids;
    int m_count = 0;
    // Cameras whose grids were asked for and not answered yet, oldest first.
    std::deque<uint8_t> m_asked;
    int m_bytesOfAnswer = 0;
};

} // namespace mor::readerctl
