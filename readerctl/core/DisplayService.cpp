/*
 * Fills and changes the shared display state: the camera tables of the layouts, the colour depth,
 * the draw mask and the size code.
 */
#include "readerctl/core/DisplayService.h"

namespace mor::readerctl {

void DisplayService::InitArrays() {
    auto& map = State().camMap;
    map[0] = {1, 2, 3, 4, 5, 6, 7, 0, 0};
    for (int j = 1; j <= 8; ++j) {
        map[j].assign(5, 0);
        for (int k = 0; k < 4; ++k) {
            // Cameras count from 0, four to a table: table 3 gets 8 to 11, and its fifth entry
            // stays 0.
            map[j][k] = static_cast<uint8_t>(4 * (j - 1) + k);
        }
    }
    map[9].assign(17, 0);
    map[10].assign(17, 0);
    for (int k = 0; k < 16; ++k) {
        map[9][k] = static_cast<uint8_t>(k);
        // Table 9 holds cameras 0 to 15 and table 10 holds 16 to 31.
        map[10][k] = static_cast<uint8_t>(k + 16);
    }
}

bool DisplayService::SetCamMapEntry(size_t table, size_t entry, uint8_t camera) {
    auto& map = State().camMap;
    // The table number is tested first, as the entry test already reads that table.
    if (table >= map.size() || entry >= map[table].size()) {
        return false;
    }
    map[table][entry] = camera;
    return true;
}

void DisplayService::SetDisplayFormat(int bitsPerPixel) {
    DisplayState& state = State();
    state.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    switch (bitsPerPixel) {
    case 16:
        state.bytesPerPixel = 2;
        break;
    case 24:
        state.bytesPerPixel = 3;
        break;
    case 32:
        state.bytesPerPixel = 4;
        break;
    default:
        break;
    }
}

void DisplayService::SetAdjustedDrawMask(int16_t mask) {
    State().adjustedDrawMask = mask;
}

void DisplayService::SetFullScreenSizeCode(uint8_t code) {
    State().fullScreenSizeCode = code;
}

} // namespace mor::readerctl
