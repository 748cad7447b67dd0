#pragma once
// The control's display: the layouts of Picture1 (which cells, where, which camera each shows,
// at which decode size), the overlays drawn beside the pictures (labels, event letters, the
// quality mark, the time stamp, the corner text, the step frames), and the drawing of one
// compressed field into its cell.
//
// Each control has one decode target, a DIB section in the display's format that the codec
// writes straight into and that the cell copies come from; it is made again only when the
// picture size or the display format changes. The codec writes every byte of it that a
// picture owes, so nothing is cleared between fields.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"
#include "platform/codec/kelvadi.h"
#include "readerctl/core/DisplayService.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CBitmap;
class CDC;

namespace mor::readerctl {

class ControlContext;

// A decode size code's picture and the part of it that a cell shows.
struct DecodeSize {
    uint8_t code = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t viewportLeft = 0;
    int32_t viewportTop = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
};
// The size table; none for a code that is not in it.
const DecodeSize* FindDecodeSize(uint8_t code);

// How a layout picks the cameras of its cells.
enum class CellCameras : uint8_t {
    None = 0,
    InOrder,      // camera i in cell i
    SingleView,   // the play camera alone
    QuadTable,    // a CamMap quad table (layouts 10 to 17)
    SixteenTable, // CamMap table 9 or 10
    BigCellTable, // CamMap table 0, cell 7 three cells large
};

struct LayoutShape {
    int32_t layout = 0;
    int32_t cells = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    uint8_t palCode = 0;
    uint8_t ntscCode = 0;
    CellCameras cameras = CellCameras::None;
    bool packed = false;      // no label lines (layout 4)
    bool numbersOnly = false; // labels show the camera number alone (layouts 30, 31)
};
// The layout table; none for a number that is not in it (layout 0 has its own size code).
const LayoutShape* FindLayoutShape(int32_t layout);
// The CamMap table whose cameras the cells of a layout show (the layout number as given, its
// shape's kind); none for a layout that shows its cameras in order.
std::optional<size_t> CamMapTable(uint8_t screenMode, CellCameras cameras,
                                  const SourceState& source, bool showRq9Menus);

// The colour of Picture1's background after Initialize; erasing a frame draws it in this.
inline constexpr COLORREF kDisplayBackColour = 0x00FF8080;

class ScreenLayout : public DisplayService {
public:
    explicit ScreenLayout(ControlContext& control);
    ~ScreenLayout() override;
    ScreenLayout(const ScreenLayout&) = delete;
    ScreenLayout& operator=(const ScreenLayout&) = delete;

    void LayoutScreens(int32_t& layout) override;
    // Picture and viewport of a size code; a code not in the table changes only SizeCode.
    void SetDecodeSize(uint8_t sizeCode);
    // The persisted Viewport flag: 1 for 1, 0 for anything else. The layout is not redone.
    void SetViewport(int32_t value);
    int16_t Viewport() const { return Layout().Viewport; }

    bool DrawWaveletField(std::span<const uint8_t> field, std::string_view text,
                          uint8_t quality) override;
    void DrawTimeStamp() override;
    void DrawEventFlags(uint8_t camera, uint8_t code) override;
    void DrawQualityMark(uint8_t camera, uint8_t quality) override;
    void DrawCameraNumber(int16_t layout) override;
    void DrawCornerText(std::string_view text) override;
    void EraseBorder() override;
    void NewSource() override;

    // Fields the codec refused since the source was opened.
    int RefusedFields() const { return m_refusedFields; }

private:
    // Overlays.
    bool MobileUnitMode() const;
    int32_t ShownWidth() const;
    int32_t ShownHeight() const;
    // Both give back the part of the picture they drew.
    CRect PrintAt(int32_t x, int32_t y, std::string_view text, COLORREF colour);
    // Fills a box from (x, y) with the background; at least the given size, and as large as
    // `sample` prints in the picture's font, so a font wider than the kit's leaves no trail.
    CRect ClearBox(int32_t x, int32_t y, int32_t width, int32_t height, std::string_view sample);
    void FrameCell(int32_t cell, int32_t a, int32_t b, bool bigCell, COLORREF colour);
    int64_t StampTime() const;

    // The event letters each cell shows, kept so that a field whose letter has not changed
    // does not clear and print it again. Every drawing into the picture goes between
    // BeforeDrawing and AfterDrawing: a letter drawn over, or any change to the picture made
    // elsewhere, is drawn again by the next DrawEventFlags. A cell's picture counts as drawn
    // over a letter only where it covers the letter's label line.
    void BeforeDrawing();
    void AfterDrawing(const CRect& drawn, bool cellPicture = false);
    void ForgetLetters();

    // Field drawing.
    bool BigCell() const;
    bool EnsureDecodeTarget(int32_t width, int32_t height, int bitsPerPixel);
    void TellRefused(kelvadi::Status status);

    ControlContext& m_control;

    // The decode target and the memory DC it is selected into.
    std::unique_ptr<CDC> m_decodeDC;
    std::unique_ptr<CBitmap> m_decodeBitmap;
    CBitmap* m_oldBitmap = nullptr;
    uint8_t* m_decodeBits = nullptr;
    size_t m_decodeBytes = 0;
    int32_t m_decodeWidth = 0;
    int32_t m_decodeHeight = 0;
    int m_decodeBitsPerPixel = 0;
    std::unique_ptr<kelvadi::DecodeScratch> m_scratch;

    int m_refusedFields = 0;
    bool m_refusalTold = false;

    struct ShownLetter {
        bool shown = false; // what `box` holds is known
        CRect box;          // what the letter's clearing and printing covered
        CRect line;         // the part of it on the label line
        char letter = 0;    // 0: the box cleared, no letter
        COLORREF colour = 0;
    };
    // As many as the camera-to-cell table has entries: no layout has more cells.
    std::array<ShownLetter, std::tuple_size_v<decltype(ScreenLayoutState::CellOfCamera)>>
        m_letters{};
    // The picture's count of changes after our last drawing.
    uint64_t m_imageChangesSeen = 0;
};

} // namespace mor::readerctl
