#pragma once
// The cells of the control's picture as a check aims at them: where each cell lies in pixels of
// the control's window and which camera it shows. A container asks the control for it by its
// interface id; it is no part of the control's dispatch interface.

#include "platform/com/Guid.h"

#include <cstdint>
#include <vector>

namespace mor::readerctl {

struct CellRect {
    int32_t cell = 0;
    int32_t camera = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class CellProbe {
public:
    static constexpr com::IID kIid{
        0x5E0C9B21, 0x7A3D, 0x4F18, {0x8C, 0x2B, 0x61, 0x0E, 0x9D, 0x4A, 0x37, 0xC5}};
    virtual ~CellProbe() = default;
    // The cells of the layout shown, each the area a click on it hits.
    virtual std::vector<CellRect> CellRects() = 0;
};

} // namespace mor::readerctl
