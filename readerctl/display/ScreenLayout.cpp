/*
 * Turns a layout number into a complete display: cells, the camera of each, the decode size, cell
 * positions and the size of the control. Constant tables give the shape of each layout and the
 * picture size of each size code. LayoutScreens works in a fixed order on the shared layout state,
 * since each step reads what the one before it left: the shape gives the decode size, and the
 * shown size gives the positions. CamMapTable also serves the image menu, so that a camera change
 * goes to the table the layout reads.
 */
#include "readerctl/display/ScreenLayout.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/LibraryAudio.h"

#include <algorithm>
#include <iterator>

// The layouts: cells, the camera of each cell, decode sizes and the size of the picture.

namespace mor::readerctl {

namespace {

// Picture size and viewport of each decode size code: codes 0 to 4 are PAL, 10 to 14 NTSC.
constexpr DecodeSize kDecodeSizes[] = {
    {0, 720, 576, 13, 33, 697, 510}, {1, 360, 288, 8, 17, 346, 254},
    {2, 180, 144, 4, 9, 173, 126},   {3, 90, 72, 2, 5, 87, 62},
    {4, 45, 36, 2, 3, 42, 30},       {10, 720, 486, 8, 10, 699, 454},
    {11, 360, 243, 7, 11, 346, 225}, {12, 180, 122, 4, 7, 173, 111},
    {13, 90, 61, 2, 4, 86, 54},      {14, 45, 31, 1, 2, 43, 27},
};

using C = CellCameras;
// Layout 0 takes its size code from Full_Screen_Mode.
constexpr LayoutShape kLayouts[] = {
    {0, 1, 1, 1, 0, 0, C::SingleView},
    {1, 4, 2, 2, 1, 11, C::InOrder},
    {2, 16, 4, 4, 2, 12, C::InOrder},
    {3, 16, 4, 4, 3, 13, C::InOrder},
    {4, 16, 4, 4, 4, 14, C::InOrder, true},
    {10, 4, 2, 2, 1, 11, C::QuadTable},
    {11, 4, 2, 2, 1, 11, C::QuadTable},
    {12, 4, 2, 2, 1, 11, C::QuadTable},
    {13, 4, 2, 2, 1, 11, C::QuadTable},
    {14, 4, 2, 2, 1, 11, C::QuadTable},
    {15, 4, 2, 2, 1, 11, C::QuadTable},
    {16, 4, 2, 2, 1, 11, C::QuadTable},
    {17, 4, 2, 2, 1, 11, C::QuadTable},
    {20, 16, 4, 4, 2, 12, C::SixteenTable},
    {21, 16, 4, 4, 2, 12, C::SixteenTable},
    {30, 16, 4, 4, 3, 13, C::SixteenTable, false, true},
    {31, 16, 4, 4, 3, 13, C::SixteenTable, false, true},
    {40, 8, 4, 4, 2, 12, C::BigCellTable},
};

// A unit of 16 cameras shows the first page of each paged layout.
constexpr std::pair<int32_t, int32_t> kSixteenCameraRemap[] = {
    {14, 10}, {15, 11}, {16, 12}, {17, 13}, {21, 20}, {31, 30},
};

// The layouts that take their cameras from a camera table. Layouts 1 to 4 show several cameras too
// but are not counted, so changing to them does not stop the sound here.
bool IsMultiCameraLayout(int32_t layout) {
    return (layout >= 10 && layout <= 17) || layout == 20 || layout == 21 || layout == 30 ||
           layout == 31 || layout == 40;
}

// Units whose cameras 17 to 32 have layouts of their own.
bool UnitOf32Cameras(uint8_t unitKind) {
    return unitKind == 0x20 || unitKind == 0x21 || ReportedThirtyTwoCameras(unitKind);
}

// Any of these sources keeps the second pages of the paged layouts, whatever the unit kind.
bool FileOpen(const SourceState& source) {
    return source.diskMap == DiskMapSource::Clip || source.diskMap == DiskMapSource::RawFile ||
           source.diskMap == DiskMapSource::Database || source.rdbSource;
}

} // namespace

const DecodeSize* FindDecodeSize(uint8_t code) {
    // Searched by value, as the codes jump from 4 to 10 and cannot serve as an index.
    auto found = std::find_if(std::begin(kDecodeSizes), std::end(kDecodeSizes),
                              [code](const DecodeSize& s) { return s.code == code; });
    return found == std::end(kDecodeSizes) ? nullptr : found;
}

const LayoutShape* FindLayoutShape(int32_t layout) {
    auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                              [layout](const LayoutShape& s) { return s.layout == layout; });
    return found == std::end(kLayouts) ? nullptr : found;
}

ScreenLayout::ScreenLayout(ControlContext& control)
    : m_control(control), m_scratch(std::make_unique<kelvadi::DecodeScratch>()) {}

ScreenLayout::~ScreenLayout() {
    // The target leaves the DC before it goes (none selects nothing).
    if (m_decodeDC) {
        // Members go in reverse order, so the bitmap is destroyed before the DC; GDI does not
        // delete a bitmap that is still selected.
        m_decodeDC->SelectObject(m_oldBitmap);
    }
}

void ScreenLayout::SetDecodeSize(uint8_t sizeCode) {
    ScreenLayoutState& layout = Layout();
    layout.SizeCode = sizeCode;
    if (const DecodeSize* size = FindDecodeSize(sizeCode)) {
        layout.ImageWidth = size->width;
        layout.ImageHeight = size->height;
        layout.ViewportLeft = size->viewportLeft;
        layout.ViewportTop = size->viewportTop;
        layout.ViewportWidth = size->viewportWidth;
        layout.ViewportHeight = size->viewportHeight;
    }
    // With the flag at 0 the whole picture is shown. Size code 11 has a viewport of 346 by 225 at
    // (7, 11), which becomes 360 by 243 at (0, 0).
    if (layout.Viewport == 0) {
        layout.ViewportLeft = 0;
        layout.ViewportTop = 0;
        layout.ViewportWidth = layout.ImageWidth;
        layout.ViewportHeight = layout.ImageHeight;
    }
}

std::optional<size_t> CamMapTable(uint8_t screenMode, CellCameras cameras,
                                  const SourceState& source, bool showRq9Menus) {
    const bool ownPages = UnitOf32Cameras(source.unitKind) || source.rdbSource;
    switch (cameras) {
    case CellCameras::QuadTable:
        // In this mode all quad layouts share table 1.
        if (showRq9Menus) {
            return 1;
        }
        if (ownPages) {
            // Each quad layout has a table of its own: 10 gives 1 and 17 gives 8. The caller must
            // pass a layout of the quad kind, or the subtraction could wrap.
            return size_t(screenMode) - 9;
        }
        // Only four quad pages here, so the second four repeat the first: 14 gives (4 % 4) + 1 =
        // 1, the same as 10.
        return size_t((screenMode - 10) % 4) + 1;
    case CellCameras::SixteenTable:
        // Table 10 holds the second page of sixteen, used by layouts 21 and 31 alone; every other
        // case reads table 9.
        return (UnitOf32Cameras(source.unitKind) || (source.rdbSource && !showRq9Menus)) &&
                       (screenMode == 21 || screenMode == 31)
                   ? 10
                   : 9;
    case CellCameras::BigCellTable:
        return 0;
    default:
        return std::nullopt;
    }
}

// SetDecodeSize reads this flag, so the viewport rectangle follows at its next call.
void ScreenLayout::SetViewport(int32_t value) {
    Layout().Viewport = value == 1 ? 1 : 0;
    m_control.SetStoredProperty("Viewport", com::Variant::Byte(Layout().Viewport));
}

int32_t ScreenLayout::ShownWidth() const {
    return Layout().ShownWidth();
}

int32_t ScreenLayout::ShownHeight() const {
    return Layout().ShownHeight();
}

// `layout` is also an output: on a remap the caller gets the number actually laid out, while
// ScreenMode keeps the one asked for. Asking for 14 on a unit of 16 cameras returns 10 and leaves
// ScreenMode at 14.
void ScreenLayout::LayoutScreens(int32_t& layout) {
    // ScreenMode is one byte, so a larger number would be cut to a different layout.
    if (layout < 0 || layout > 255) {
        win::ReportWarning("LayoutScreens: no layout " + std::to_string(layout));
        return;
    }
    ScreenLayoutState& state = Layout();
    const SourceState& source = m_control.Source();
    const bool showRq9Menus = m_control.Settings().Bandwidth.ShowRq9Menus;
    ForgetLetters(); // the cells move, and their letters' boxes with them
    state.ScreenMode = static_cast<uint8_t>(layout);
    if (m_control.AudioOutput() != nullptr && IsMultiCameraLayout(layout)) {
        // Several cameras have no one sound: a unit's live sound waits until play is in step.
        LibraryAudio::StopAndReset();
    }
    state.SingleView = 0;
    // Drops the last layout's places first, so that a camera left without a cell does not keep its
    // old one.
    std::fill(state.CellOfCamera.begin(), state.CellOfCamera.begin() + 32, kCameraNotShown);

    if (!(source.unitKind >= 0x20 && source.unitKind <= 0x2F) &&
        !ReportedThirtyTwoCameras(source.unitKind) && !FileOpen(source)) {
        for (const auto& [from, to] : kSixteenCameraRemap) {
            if (layout == from) {
                layout = to;
                break;
            }
        }
    }

    // Cells, grid and decode size; a number not in the table keeps those of the last layout.
    const LayoutShape* shape = FindLayoutShape(layout);
    if (shape != nullptr) {
        state.CellCount = shape->cells;
        state.CellRows = shape->rows;
        state.CellColumns = shape->columns;
        state.Cells.assign(size_t(shape->cells) + 1, ScreenCell{});
        if (shape->cameras == CellCameras::SingleView) {
            SetDecodeSize(CurrentDisplay().fullScreenSizeCode);
            state.SingleView = 1;
        } else {
            SetDecodeSize(source.isPal ? shape->palCode : shape->ntscCode);
        }
    }
    // Matters for a number not in the table: CellCount is then the last layout's, and the loops
    // below index Cells up to it.
    if (state.Cells.size() < size_t(state.CellCount)) {
        state.Cells.resize(size_t(state.CellCount) + 1);
    }

    // The camera of each cell.
    const auto& camMap = CurrentDisplay().camMap;
    // The number as asked for goes in with the shape after the remap; this agrees because a remap
    // stays within one kind of layout.
    const std::optional<size_t> cameraTable =
        CamMapTable(state.ScreenMode, shape != nullptr ? shape->cameras : CellCameras::InOrder,
                    source, showRq9Menus);
    const bool fromTable = cameraTable.has_value();
    const size_t table = cameraTable.value_or(0);
    for (int32_t i = 0; i < state.CellCount; ++i) {
        int32_t camera = i;
        if (fromTable) {
            // A missing cell or a camera number over 32 ends the work here, before the geometry,
            // so the control is neither resized nor refreshed.
            if (table >= camMap.size() || size_t(i) >= camMap[table].size() ||
                camMap[table][size_t(i)] > 32) {
                win::ReportWarning("LayoutScreens: camera table " + std::to_string(table) +
                                   " has no camera for cell " + std::to_string(i));
                return;
            }
            camera = camMap[table][size_t(i)];
        }
        state.Cells[size_t(i)].Camera = camera;
        if (camera >= 0 && camera <= 32) {
            // A camera that stands in two cells is recorded at the later one.
            state.CellOfCamera[size_t(camera)] = uint8_t(i);
        }
    }

    // Geometry.
    const int32_t w = ShownWidth();
    const int32_t h = ShownHeight();
    // Cells 0 to 3 form the left column, 4 to 6 the rest of the bottom row, and 7 fills the space
    // between. For a shown size of 180 by 122 the column's tops are 15, 152, 289 and 426, and the
    // bottom row's top, 3 * 122 + 60, is 426 as well.
    if (layout == 40 && state.CellCount == 8) {
        for (int32_t i = 0; i < 4; ++i) {
            state.Cells[size_t(i)].Left = 2;
            state.Cells[size_t(i)].Top = (h + 15) * i + 15;
        }
        for (int32_t k = 1; k <= 3; ++k) {
            state.Cells[size_t(3 + k)].Left = (w + 2) * k + 2;
            state.Cells[size_t(3 + k)].Top = 3 * h + 60;
        }
        // Cell 7 is left out, as its label does not lie one cell height below its top.
        for (int32_t i = 0; i < 7; ++i) {
            state.Cells[size_t(i)].LabelTop = state.Cells[size_t(i)].Top + h;
        }
        state.Cells[7].Left = w + 4;
        state.Cells[7].Top = 15;
        // The big cell ends level with the third small one, so it shares that label line, which
        // must be set by now.
        state.Cells[7].LabelTop = state.Cells[2].LabelTop;
    } else {
        // Keeps the divisions below from dividing by zero when no column count is set.
        const int32_t columns = std::max(state.CellColumns, 1);
        for (int32_t n = 0; n < state.CellCount; ++n) {
            ScreenCell& cell = state.Cells[size_t(n)];
            const int32_t row = n / columns;
            const int32_t column = n % columns;
            cell.Left = (w + 2) * column + 2;
            // The 15 pixels above each row hold a label line; layout 4 has none and leaves 2. In a
            // grid of two columns with cells of 360 by 243, cell 3 is at row 1, column 1: left
            // 364, top 273, label at 516.
            cell.Top = layout == 4 ? (h + 2) * row + 2 : (h + 15) * row + 15;
            cell.LabelTop = cell.Top + h;
        }
    }

    // The size of the picture and of the control.
    int32_t width = 0;
    int32_t height = 0;
    // The position equals what the grid loop gave cell 0; only the width differs, w + 9 instead of
    // the grid's w + 8.
    if (state.SingleView == 1) {
        state.Cells[0].Left = 2;
        state.Cells[0].Top = 15;
        state.Cells[0].LabelTop = h + 15;
        width = w + 9;
        height = h + 34;
    } else {
        width = (w + 2) * state.CellColumns + 6;
        height = layout == 4 ? (h + 2) * state.CellRows + 6 : (h + 15) * state.CellRows + 19;
    }
    // The new size is set before the camera numbers are drawn, since they are placed by the new
    // cells.
    m_control.SetControlSize(width, height);
    m_control.Picture1().SetPictureSize(width, height);
    m_control.Raise().ChangedSize();
    // Layout 4 has no label lines to print camera numbers on.
    if (layout != 4) {
        DrawCameraNumber(static_cast<int16_t>(layout));
    }
    m_control.Picture1().Refresh();
}

} // namespace mor::readerctl
