/*
 * Draws the sample site's maps and title picture in memory and turns a picture into the bytes of a
 * BMP file. After the background, every pixel is set through FillRect: frames, rooms and letters
 * are all filled rectangles, so its clipping protects them too. Later drawing covers earlier
 * drawing, which makes the order of calls in the map functions part of the result. Text also notes
 * the box of each string for callers that place things around it.
 */
#include "tools/sample-site/SamplePictures.h"

#include "platform/afx/Dib.h"

#include <algorithm>
#include <array>

namespace samplesite {
namespace {

constexpr uint32_t kPaper = 0xF4F1E8;
constexpr uint32_t kWall = 0x303030;
constexpr uint32_t kLabel = 0x404040;
constexpr uint32_t kGrass = 0x9CC98A;
constexpr uint32_t kRoad = 0xA0A0A0;
constexpr uint32_t kRoof = 0xC8B8A0;
constexpr uint32_t kCorridor = 0xE4E0D4;
// The same value as kPaper, so a door looks like a gap in the wall with the floor showing through.
constexpr uint32_t kDoor = 0xF4F1E8;

// Rows run from top to bottom. In 'L' the value 0x10 lights the left column alone, and the last
// row, 0x1F, lights all five.
struct Glyph {
    char ch;
    std::array<uint8_t, 7> rows; // 5 bits per row, the leftmost pixel in bit 4
};

// A small block font; enough for the labels of the sample maps and the title.
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

// Gives nullptr for a character without a glyph, such as a blank or a small letter; Text then
// leaves its cell empty.
const Glyph* FindGlyph(char ch) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.ch == ch) {
            return &glyph;
        }
    }
    return nullptr;
}

// A room: walls with a door gap in the bottom wall, its name in the middle.
void Room(Raster& r, int left, int top, int right, int bottom, std::string_view name) {
    r.FrameRect(left, top, right, bottom, 4, kWall);
    const int doorLeft = (left + right) / 2 - 12;
    // Cut after the frame is drawn and as deep as the wall, 4 pixels; drawn earlier, the wall
    // would close it again.
    r.FillRect(doorLeft, bottom - 4, doorLeft + 24, bottom, kDoor);
    // At scale 2 a character takes 12 pixels and the last one's blank column does not count:
    // "LOBBY" is 5 x 12 - 2 = 58 wide. The 7 below is half the letter height of 14.
    const int textWidth = static_cast<int>(name.size()) * 12 - 2;
    r.Text((left + right - textWidth) / 2, (top + bottom) / 2 - 7, name, 2, kLabel);
}

} // namespace

// Width and height must not be negative, as the cast to size_t would make them huge.
Raster::Raster(int width, int height, uint32_t background)
    : m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), background) {}

// Outside the picture the answer is 0, the same as a black pixel, so a caller that needs to tell
// them apart must check the size.
uint32_t Raster::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

// Clipping moves the edges inward: -5 to 10 fills columns 0 to 9. A rectangle wholly outside, or
// with its edges swapped, leaves nothing for the loops to do.
void Raster::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            m_pixels[static_cast<size_t>(y) * m_width + x] = colour;
        }
    }
}

// The four strips overlap in the corners, which is harmless in one colour. The thickness must not
// exceed the width or height, or strips reach outside the rectangle.
void Raster::FrameRect(int left, int top, int right, int bottom, int thickness, uint32_t colour) {
    FillRect(left, top, right, top + thickness, colour);
    FillRect(left, bottom - thickness, right, bottom, colour);
    FillRect(left, top, left + thickness, bottom, colour);
    FillRect(right - thickness, top, right, bottom, colour);
}

void Raster::Text(int x, int y, std::string_view text, int scale, uint32_t colour) {
    // The box is noted before x moves along the text. It counts blanks and characters without a
    // glyph, and it is not clipped to the picture; an empty text gets none.
    if (!text.empty()) {
        // The last character's cell less its blank column.
        m_texts.push_back(
            {x, y, x + static_cast<int>(text.size()) * 6 * scale - scale, y + 7 * scale});
    }
    for (char ch : text) {
        if (const Glyph* glyph = FindGlyph(ch)) {
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // Column 0 tests bit 4 and column 4 tests bit 0, so the glyph is drawn from
                    // the left.
                    if (glyph->rows[row] & (0x10 >> col)) {
                        FillRect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                 y + (row + 1) * scale, colour);
                    }
                }
            }
        }
        // Five columns of glyph and one blank. This also runs for characters without a glyph,
        // which keeps the later ones in place.
        x += 6 * scale;
    }
}

std::string Raster::EncodeBmp() const {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as 16,
    // while the maps' 620 pixels take 1860 and need no padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(m_width) * 3 + 3) & ~3u;
    std::string out =
        mor::afx::BmpFileHeader24(static_cast<uint32_t>(m_width), static_cast<uint32_t>(m_height));
    out.reserve(out.size() + rowBytes * static_cast<uint32_t>(m_height));
    // Rows are stored from the bottom up, while m_pixels starts at the top.
    for (int y = m_height - 1; y >= 0; --y) {
        for (int x = 0; x < m_width; ++x) {
            const uint32_t c = m_pixels[static_cast<size_t>(y) * m_width + x];
            out.push_back(static_cast<char>(c & 0xFF));         // blue
            out.push_back(static_cast<char>((c >> 8) & 0xFF));  // green
            out.push_back(static_cast<char>((c >> 16) & 0xFF)); // red
        }
        out.append(rowBytes - static_cast<uint32_t>(m_width) * 3, '\0');
    }
    return out;
}

Raster DrawOverviewMap() {
    Raster r(kMapWidth, kMapHeight, kGrass);
    r.FillRect(0, 330, kMapWidth, 380, kRoad);
    // A driveway from the building's lower edge at 250 to the road at 330.
    r.FillRect(280, 250, 340, 330, kRoad);
    r.FillRect(150, 60, 470, 250, kRoof);
    r.FrameRect(150, 60, 470, 250, 4, kWall);
    // Above the links into the floors, which stand in the middle of the building.
    r.Text(214, 100, "MAIN BUILDING", 2, kLabel);
    r.FillRect(500, 80, 580, 160, kRoof);
    r.FrameRect(500, 80, 580, 160, 3, kWall);
    r.Text(513, 114, "STORE", 2, kLabel);
    r.FrameRect(10, 10, kMapWidth - 10, 320, 2, 0x5A7A4A); // the fence
    r.Text(20, 392, "OVERVIEW", 2, kLabel);
    return r;
}

Raster DrawGroundFloorMap() {
    Raster r(kMapWidth, kMapHeight, kPaper);
    // The corridor fills the gap between the upper rooms, which end at 180, and the lower ones,
    // which start at 240.
    r.FillRect(20, 180, 600, 240, kCorridor);
    Room(r, 20, 20, 220, 180, "LOBBY");
    Room(r, 220, 20, 420, 180, "OFFICE");
    Room(r, 420, 20, 600, 180, "SERVER");
    Room(r, 20, 240, 320, 400, "LOADING BAY");
    Room(r, 320, 240, 600, 400, "WORKSHOP");
    // Drawn after the rooms and 5 pixels thick, the outer wall covers the door gaps at the foot of
    // the lower rooms. The main entrance must be cut after it.
    r.FrameRect(20, 20, 600, 400, 5, kWall);
    r.FillRect(280, 395, 340, 400, kDoor); // the main entrance
    r.Text(250, 204, "GROUND FLOOR", 1, kLabel);
    return r;
}

Raster DrawFirstFloorMap() {
    Raster r(kMapWidth, kMapHeight, kPaper);
    r.FillRect(260, 20, 360, 400, kCorridor);
    Room(r, 20, 20, 260, 210, "MEETING");
    Room(r, 20, 210, 260, 400, "ARCHIVE");
    Room(r, 360, 20, 600, 210, "CONTROL ROOM");
    Room(r, 360, 210, 600, 400, "LAB");
    // Closes both ends of the corridor, which runs from 20 to 400 between the rooms.
    r.FrameRect(20, 20, 600, 400, 5, kWall);
    // At scale 1 the 11 characters take 65 pixels and end at 339, inside the corridor's 260 to
    // 360.
    r.Text(274, 204, "FIRST FLOOR", 1, kLabel);
    return r;
}

Raster DrawSplash() {
    Raster r(800, 600, 0x10243C);
    for (int y = 0; y < 600; y += 4) {
        // Dark blue at the top, a little lighter at the bottom.
        const uint32_t shade = 0x10 + static_cast<uint32_t>(y) * 0x30 / 600;
        // The shade runs from 16 to 63, with red at half of it and blue 48 above it, at most 111.
        // Each value stays within its byte, so the shifted parts never mix.
        r.FillRect(0, y, 800, y + 4, ((shade / 2) << 16) | (shade << 8) | (shade + 0x30));
    }
    r.FrameRect(40, 40, 760, 560, 6, 0xD8A840);
    r.Text(148, 230, "KORVANE", 12, 0xF0F0F0);
    r.Text(202, 360, "SECURITY VIDEO CONSOLE", 3, 0xD8A840);
    r.Text(301, 420, "SAMPLE SITE", 3, 0xB0B8C0);
    return r;
}

} // namespace samplesite
