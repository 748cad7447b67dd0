/*
 * Keeps the captions in a table and turns a caption's position into its stored code by ranges of
 * positions. The two depend on each other: inserting a caption shifts the codes of those behind
 * it.
 */
#include "console/dialogs/common/AuxFunctionLabels.h"

const std::array<const char*, kAuxLabelCount> AuxFunctionLabels = {
    "Default",   "Badge",  "B/W",    "Close",   "Color",    "Day",    "Day/Night", "Entry",
    "Exit",      "Face",   "I-Auto", "I-Close", "I-Manual", "I-Open", "Inner",     "Intns. Off",
    "Intns. On", "Lock",   "Night",  "Off",     "On",       "Open",   "Outer",     "Over",
    "Quad",      "Stop",   "Unlck",  "Wash",    "Wiper",    "Aux. 1", "Aux. 2",    "Aux. 3",
    "Aux. 4",    "Aux. 5", "Aux. 6", "Aux. 7",  "Aux. 8",
};

std::optional<uint16_t> AuxLabelCode(int label, int button) {
    if (label == 0) {
        return static_cast<uint16_t>(button);
    }
    // "I-Open" and "Inner" came after the block 11 to 41 was numbered, so their codes follow it.
    if (label >= 1 && label <= 12) {
        return static_cast<uint16_t>(label + 10);
    }
    if (label == 13 || label == 14) {
        return static_cast<uint16_t>(label + 29);
    }
    // These codes go on from the 22 of label 12: label 15 gives 23 and label 33 gives 41, just
    // before the 42 of label 13.
    if (label >= 15 && label <= 33) {
        return static_cast<uint16_t>(label + 8);
    }
    return std::nullopt;
}
