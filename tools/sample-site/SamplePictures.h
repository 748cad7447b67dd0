#pragma once
// The pictures of the sample site, drawn here pixel by pixel and stored as 24-bit BMP files:
// the three map backgrounds and the title picture of the login.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace samplesite {

// A picture being drawn: 0xRRGGBB per pixel, row by row from the top.
class Raster {
public:
    // Where a text was written; right and bottom edges excluded.
    struct Box {
        int left;
        int top;
        int right;
        int bottom;
    };

    Raster(int width, int height, uint32_t background);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Pixel(int x, int y) const;

    // Right and bottom edges excluded; parts outside the picture are clipped.
    void FillRect(int left, int top, int right, int bottom, uint32_t colour);
    // A frame `thickness` pixels wide inside the rectangle.
    void FrameRect(int left, int top, int right, int bottom, int thickness, uint32_t colour);
    // Capitals, digits, blank, '-' and ':' in a 5 x 7 cell per character, each pixel `scale` wide;
    // other characters are left blank.
    void Text(int x, int y, std::string_view text, int scale, uint32_t colour);
    // Every text written so far, so that icons placed on the picture can keep off them.
    const std::vector<Box>& Texts() const { return m_texts; }

    // The picture as a 24-bit uncompressed BMP file, bottom row first.
    std::string EncodeBmp() const;

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
    std::vector<Box> m_texts;
};

// The map pictures: width and height of every map of the sample site.
inline constexpr int kMapWidth = 620;
inline constexpr int kMapHeight = 420;
Raster DrawOverviewMap();
Raster DrawGroundFloorMap();
Raster DrawFirstFloorMap();

// The title picture, 800 x 600.
Raster DrawSplash();

} // namespace samplesite
