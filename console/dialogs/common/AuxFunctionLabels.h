#pragma once
// The captions an auxiliary button may carry, in the order the button dialog lists them, and
// the label code each stores in the button's m_Word1. Entries 29 to 36 ("Aux. 1" to "Aux. 8")
// are also the dialog bar's captions of buttons 0 to 7 that have no record.

#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kAuxLabelCount = 37;
inline constexpr int kFirstDefaultCaption = 29; // "Aux. 1", the caption of button 0

extern const std::array<const char*, kAuxLabelCount> AuxFunctionLabels;

// The code stored for label `label` on button `button`: "Default" stores the button's own
// index; "Aux. 6" to "Aux. 8" (and a label outside the table) store nothing, the button keeps
// its code.
std::optional<uint16_t> AuxLabelCode(int label, int button);
