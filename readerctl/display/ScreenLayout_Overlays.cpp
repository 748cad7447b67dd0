/*
 * Draws the text and frames that stand around the cell pictures into Picture1's image. Painting
 * goes through PrintAt, ClearBox and FrameCell, which bracket their work with BeforeDrawing and
 * AfterDrawing and then refresh the rectangle they touched. The bracket keeps m_letters, the
 * record of event letters on the picture, true to the image: a change made elsewhere empties it,
 * and a drawing that overlaps a letter strikes that letter out. DrawEventFlags relies on the
 * record to skip letters that still stand. Text is laid over a box cleared beforehand, because it
 * is printed with a transparent background.
 */
#include "readerctl/display/ScreenLayout.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UnitTimeText.h"

#include <algorithm>
#include <cmath>

// The overlays beside the pictures: camera labels, event letters, the quality mark, the time
// stamp, the corner text and the step frames. They print in Picture1's font; the boxes they
// clear first are the kit's sizes, widened where our stand-in font prints wider.

namespace mor::readerctl {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
// What the time stamp's place is measured from: its widest text, a letter's width to spare.
constexpr const char* kStampSample = "W00/00/0000 00:00:00 PM";

struct EventLetter {
    uint8_t code;
    const char* letter;
    COLORREF colour;
};
constexpr EventLetter kAlarmLetter{1, "A", RGB(255, 0, 0)};
constexpr EventLetter kMotionLetter{2, "M", RGB(0, 255, 0)};
// Shares code 2 with the "M" above; DrawEventFlags picks between the two by MobileUnitMode.
constexpr EventLetter kMobileMotionLetter{2, "P", RGB(255, 255, 0)};
constexpr EventLetter kEventLetter{3, "E", RGB(225, 225, 0)};

// The picture's font, selected into its image for one drawing.
class PictureFont {
public:
    explicit PictureFont(vb::VbPictureBox& picture) : m_dc(picture.ImageDC()) {
        LOGFONT font;
        const vb::VbFont& kit = picture.Font();
        // Points become pixels at 96 to the inch: size 9 gives 9 * 96 / 72 = 12. The minus sign
        // asks GDI for a character height rather than a line height.
        font.lfHeight = -LONG(std::lround(kit.size * 96.0 / 72.0));
        font.lfWeight = kit.bold ? FW_BOLD : FW_NORMAL;
        font.lfFaceName = kit.name;
        m_font.CreateFontIndirect(font);
        m_old = m_dc.SelectObject(&m_font);
    }
    // This body runs before m_font is destroyed, so the font has left the DC by the time it is
    // deleted.
    ~PictureFont() {
        // The DC never keeps a font that is gone.
        if (m_old != nullptr) {
            m_dc.SelectObject(m_old);
        } else {
            m_dc.SelectStockObject(SYSTEM_FONT);
        }
    }
    // A copy would restore the old font a second time, perhaps in the middle of another drawing.
    PictureFont(const PictureFont&) = delete;
    PictureFont& operator=(const PictureFont&) = delete;
    CDC& dc() { return m_dc; }

private:
    CDC& m_dc;
    CFont m_font;
    CFont* m_old = nullptr;
};

// A stored value that does not convert to an integer counts as camera 0, which the labels show as
// 1.
int32_t PlayCameraOf(const ControlContext& control) {
    const com::DispResult<int16_t> camera = control.StoredProperty("PlayCamera").ToInteger();
    return camera.ok() ? camera.value() : 0;
}

} // namespace

// Either condition is enough. The answer selects the motion letter here, and the step frames and
// corner text in DrawWaveletField.
bool ScreenLayout::MobileUnitMode() const {
    return m_control.Source().unitKind == kMobileUnitKind ||
           m_control.Settings().Bandwidth.ShowRq9Menus;
}

// Has to run before our own drawing: AfterDrawing adopts the counter's current value, so a foreign
// change not noticed by then would pass for ours.
void ScreenLayout::BeforeDrawing() {
    if (m_control.Picture1().ImageChanges() != m_imageChangesSeen) {
        ForgetLetters(); // changed elsewhere: what our letters' boxes hold is not known
    }
}

// A cell picture is tested against the letter's 12-row line, other drawing against its whole box.
// With a box over rows 100 to 115 and a line over 100 to 111, a picture starting at row 113 leaves
// the letter recorded, while a cleared box at the same place strikes it out.
void ScreenLayout::AfterDrawing(const CRect& drawn, bool cellPicture) {
    for (ShownLetter& shown : m_letters) {
        CRect common;
        if (shown.shown && common.IntersectRect(cellPicture ? shown.line : shown.box, drawn)) {
            shown.shown = false;
        }
    }
    m_imageChangesSeen = m_control.Picture1().ImageChanges();
}

void ScreenLayout::ForgetLetters() {
    m_letters.fill(ShownLetter{});
}

// Returns the rectangle the text covers, measured while the picture's font is still selected. The
// inner block puts the old font back before AfterDrawing reads the change counter.
CRect ScreenLayout::PrintAt(int32_t x, int32_t y, std::string_view text, COLORREF colour) {
    BeforeDrawing();
    CRect drawn;
    {
        PictureFont font(m_control.Picture1());
        CDC& dc = font.dc();
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(colour);
        const std::string printed(text);
        dc.TextOut(x, y, printed);
        // PictureFont restores the font but not the colour, so the shared DC is set back to black
        // here.
        dc.SetTextColor(kBlack);
        const CSize size = dc.GetTextExtent(printed);
        drawn = CRect(x, y, x + size.cx, y + size.cy);
    }
    AfterDrawing(drawn);
    m_control.Picture1().Refresh(drawn);
    return drawn;
}

// Width and height are minimums. A 15 by 12 box with a sample 17 pixels wide in a font 16 high
// becomes 17 by 16, and that larger rectangle is what gets returned. An empty sample leaves the
// width as given, though the height can still grow.
CRect ScreenLayout::ClearBox(int32_t x, int32_t y, int32_t width, int32_t height,
                             std::string_view sample) {
    BeforeDrawing();
    {
        PictureFont font(m_control.Picture1());
        CDC& dc = font.dc();
        TEXTMETRIC metrics;
        dc.GetTextMetrics(&metrics);
        const CSize printed = dc.GetTextExtent(std::string(sample));
        width = std::max<int32_t>(width, printed.cx);
        height = std::max<int32_t>(height, metrics.tmHeight);
        dc.FillSolidRect(x, y, width, height, m_control.Picture1().BackColor());
    }
    const CRect drawn(x, y, x + width, y + height);
    AfterDrawing(drawn);
    m_control.Picture1().Refresh(drawn);
    return drawn;
}

void ScreenLayout::DrawCameraNumber(int16_t layout) {
    const ScreenLayoutState& state = Layout();
    const CameraTitleSet& titles = m_control.CameraTitles();
    // Cameras count from 0 and are shown from 1: camera 4 titled "Yard" reads "5 Yard". An index
    // outside the title table keeps its number and gets an empty title.
    auto label = [&titles](int32_t camera) {
        const std::string title =
            camera >= 0 && camera < kTitleCount ? titles[size_t(camera)] : std::string();
        return std::to_string(camera + 1) + " " + title;
    };
    if (state.SingleView != 0) {
        if (state.Cells.empty()) {
            return;
        }
        const ScreenCell& cell = state.Cells[0];
        // Single view labels cell 0 with the PlayCamera property and does not consult the cell's
        // own Camera.
        const std::string text = label(PlayCameraOf(m_control));
        ClearBox(cell.Left, cell.LabelTop, 110, 12, text);
        PrintAt(cell.Left, cell.LabelTop, text, kBlack);
        return;
    }
    const bool numbersOnly = layout == 30 || layout == 31;
    for (int32_t i = 0; i < state.CellCount && size_t(i) < state.Cells.size(); ++i) {
        const ScreenCell& cell = state.Cells[size_t(i)];
        if (numbersOnly) {
            PrintAt(cell.Left, cell.LabelTop, std::to_string(cell.Camera + 1), kBlack);
            continue;
        }
        // The text is not handed to ClearBox as its sample, since a long title would then widen
        // the box beyond the limit set here.
        const std::string text = label(cell.Camera);
        // Never into the next cell's label.
        ClearBox(cell.Left, cell.LabelTop, std::min<int32_t>(150, ShownWidth()), 12, "");
        PrintAt(cell.Left, cell.LabelTop, text, kBlack);
    }
}

// Codes 1 to 3 choose a letter; another code just clears the letter's place. In single view a
// camera other than PlayCamera is ignored, otherwise CellOfCamera finds the cell and a camera that
// is not shown is skipped.
void ScreenLayout::DrawEventFlags(uint8_t camera, uint8_t code) {
    const ScreenLayoutState& state = Layout();
    int32_t cellIndex = 0;
    if (state.SingleView != 0) {
        if (camera != PlayCameraOf(m_control)) {
            return;
        }
    } else {
        if (camera > 32 || state.CellOfCamera[camera] == kCameraNotShown) {
            return;
        }
        cellIndex = state.CellOfCamera[camera];
    }
    if (size_t(cellIndex) >= state.Cells.size() || size_t(cellIndex) >= m_letters.size()) {
        return;
    }
    const ScreenCell& cell = state.Cells[size_t(cellIndex)];
    // A cell at 10 with a viewport 320 wide puts the letter at 310; the 15-pixel box then ends at
    // 325, five short of the viewport's right edge.
    const int32_t x = cell.Left + state.ViewportWidth - 20;
    const EventLetter* letter = nullptr;
    switch (code) {
    case 1:
        letter = &kAlarmLetter;
        break;
    case 2:
        letter = MobileUnitMode() ? &kMobileMotionLetter : &kMotionLetter;
        break;
    case 3:
        letter = &kEventLetter;
        break;
    default:
        break;
    }
    // Most fields bring the letter their cell shows already: it is left as it is.
    BeforeDrawing();
    ShownLetter& shown = m_letters[size_t(cellIndex)];
    // No letter is recorded as 0, so a place already cleared is also recognised and left alone.
    const char wanted = letter != nullptr ? letter->letter[0] : 0;
    const COLORREF colour = letter != nullptr ? letter->colour : 0;
    // The place is compared too, because a changed layout can move the cell while letter and
    // colour stay the same.
    if (shown.shown && shown.box.TopLeft() == CPoint(x, cell.LabelTop) && shown.letter == wanted &&
        shown.colour == colour) {
        return;
    }
    CRect box = ClearBox(x, cell.LabelTop, 15, 12, "W");
    if (letter != nullptr) {
        box.UnionRect(box, PrintAt(x, cell.LabelTop, letter->letter, letter->colour));
    }
    // The letter itself stands on the label line, the kit's 12 rows; a font taller than the
    // kit's clears into the picture of the cell below, which that cell's next field covers.
    const CRect line(box.left, box.top, box.right, std::min(box.bottom, box.top + 12));
    // Stored last: the AfterDrawing calls inside ClearBox and PrintAt may strike out this very
    // record.
    shown = ShownLetter{true, box, line, wanted, colour};
}

// Drawn in single view for the played camera: 1 is "Hi", 2 "Med", 3 "Lo". Another value leaves the
// place cleared, so an old mark does not linger.
void ScreenLayout::DrawQualityMark(uint8_t camera, uint8_t quality) {
    const ScreenLayoutState& state = Layout();
    if (state.SizeCode == 12 || state.SingleView != 1 || camera != PlayCameraOf(m_control) ||
        state.Cells.empty()) {
        return;
    }
    const ScreenCell& cell = state.Cells[0];
    const int32_t x = cell.Left + state.ViewportWidth - 80;
    // One sample serves all three marks, which keeps the box the same size whichever is printed.
    ClearBox(x, cell.LabelTop, 23, 12, "Med");
    const char* const marks[] = {"Hi", "Med", "Lo"};
    if (quality >= 1 && quality <= 3) {
        PrintAt(x, cell.LabelTop, marks[quality - 1], kBlack);
    }
}

// Picks the time by source: a raw file takes it from the block in hand at the current field index,
// a server-local file has none, and the rest use the shown field's time. Zero stands for no time,
// as when there is no block or the index lies outside its table.
int64_t ScreenLayout::StampTime() const {
    const SourceState& source = m_control.Source();
    const ScreenLayoutState& state = Layout();
    if (!source.open) {
        return state.ShowStampOnce ? int64_t(state.ShownFieldTime) : 0;
    }
    switch (source.kind) {
    case SourceKind::RawFile: {
        const BlockTables* block = state.BlockInHand;
        const int32_t field = CurrentPlay().fieldIndex;
        if (block == nullptr || field < 0 || size_t(field) >= block->FieldTime.size()) {
            return 0;
        }
        return int64_t(FieldTimeOf(*block, size_t(field)));
    }
    case SourceKind::ServerLocalFile:
        return 0;
    default:
        return int64_t(state.ShownFieldTime);
    }
}

// Does nothing while the time equals LastStampTime, so fields that share a time cost no drawing.
void ScreenLayout::DrawTimeStamp() {
    ScreenLayoutState& state = Layout();
    const int64_t t = StampTime();
    if (t == state.LastStampTime) {
        return;
    }
    vb::VbPictureBox& picture = m_control.Picture1();
    int32_t x = 0;
    BeforeDrawing();
    {
        PictureFont font(picture);
        // The sample's width fixes the left edge, so stamps of different widths start at the same
        // x. An image 640 wide and a sample of 138 give 502.
        x = picture.ImageSize().cx - font.dc().GetTextExtent(kStampSample).cx;
    }
    // An empty rectangle overlaps no letter, so the records survive; the call just adopts the
    // change counter before ClearBox checks it.
    AfterDrawing(CRect()); // measured only
    ClearBox(x, 0, 150, 12, kStampSample);
    if (!m_control.Source().open && !state.ShowStampOnce) {
        return;
    }
    // With the source closed the flag permits a single stamp. It must be cleared after StampTime
    // has run, which reads it to choose the time.
    state.ShowStampOnce = false;
    PrintAt(x, 0, GeneralDateText(t), kBlack);
    state.LastStampTime = t;
}

void ScreenLayout::DrawCornerText(std::string_view text) {
    const ScreenLayoutState& state = Layout();
    if (state.SizeCode == 12 && state.SingleView != 0) {
        return;
    }
    ClearBox(0, 0, 110, 12, "");
    PrintAt(0, 0, text, kBlack);
}

// The outline runs one pixel outside the cell. For Left 10 and a = 100 it uses columns 9 and 110,
// while the picture fills 10 to 109. The big cell spans three cells and their gaps: a = 173 and b
// = 126 give 523 by 408.
void ScreenLayout::FrameCell(int32_t cellIndex, int32_t a, int32_t b, bool bigCell,
                             COLORREF colour) {
    const ScreenLayoutState& state = Layout();
    if (cellIndex < 0 || size_t(cellIndex) >= state.Cells.size()) {
        return;
    }
    const ScreenCell& cell = state.Cells[size_t(cellIndex)];
    const int32_t right = bigCell ? cell.Left + 3 * a + 4 : cell.Left + a;
    const int32_t bottom = bigCell ? cell.Top + 3 * b + 30 : cell.Top + b;
    const CRect frame(cell.Left - 1, cell.Top - 1, right + 1, bottom + 1);
    BeforeDrawing();
    CDC& dc = m_control.Picture1().ImageDC();
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    // The empty brush keeps Rectangle from filling the picture inside the frame.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    // The kit's box takes both corners; the rectangle leaves out its right and bottom edges.
    dc.Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    dc.SelectObject(oldPen);
    if (oldBrush != nullptr) {
        dc.SelectObject(oldBrush);
    }
    // The whole rectangle is reported although only its outline changed; a letter inside is at
    // worst drawn once more.
    AfterDrawing(frame);
    m_control.Picture1().Refresh(frame);
}

// Erases by drawing the same frames in the background colour, so the geometry must match the one
// used to draw them, including the big cell 7 of layout 40.
void ScreenLayout::EraseBorder() {
    const ScreenLayoutState& state = Layout();
    const int32_t a = ShownWidth();
    const int32_t b = ShownHeight();
    if (state.SingleView != 0) {
        FrameCell(0, a, b, false, kDisplayBackColour);
    } else {
        for (int32_t i = 0; i < state.CellCount; ++i) {
            FrameCell(i, a, b, state.ScreenMode == 40 && i == 7, kDisplayBackColour);
        }
    }
    m_control.Picture1().Refresh();
}

} // namespace mor::readerctl
