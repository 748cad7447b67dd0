#pragma once
// Device-independent bitmaps: the header that describes pixels in memory, copies between such
// memory and bitmaps or device contexts, bitmap descriptions, and a BMP file writer. Pixels are
// uncompressed 16-bit (5-5-5), 24-bit or 32-bit, blue first; each stored row is padded to a
// multiple of 4 bytes; a positive height stores the bottom row first, a negative one the top
// row first. DIB sections themselves are CBitmap::CreateDIBSection.

#include "platform/afx/AfxTypes.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

class CBitmap;
class CDC;
class CGdiObject;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // below 0: the top row is stored first
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
};

namespace mor::afx {
// Bytes of one stored row: its pixels rounded up to a multiple of 4; 0 for a bad size or depth.
LONG DibRowBytes(LONG width, WORD bitCount);
// Whether the header describes pixels this layer reads: 16, 24 or 32 bits, uncompressed, one
// plane, neither side 0 nor above 16384.
bool IsSupportedDib(const BITMAPINFOHEADER& header);
} // namespace mor::afx

// Copies `cScanLines` stored rows, from stored row `uStartScan` on (for a bottom-up layout row
// 0 is the picture's bottom), from `bits` into the bitmap; the bitmap keeps its own size and
// format. Returns the rows copied; 0 when the header or the bytes do not hold them.
int SetDIBits(CDC* pDC, CBitmap* pBitmap, UINT uStartScan, UINT cScanLines,
              std::span<const uint8_t> bits, const BITMAPINFO* pbmi, UINT fuColorUse);

// Draws part of the pixels in `bits` onto the device context, stretched to the destination
// rectangle, with the blit's sign rules (CDC::StretchBlt). As on the platform, the source
// rectangle of a bottom-up layout is measured from the picture's bottom-left corner. Returns
// the rows drawn, 0 on failure.
int StretchDIBits(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc,
                  int ySrc, int nSrcWidth, int nSrcHeight, std::span<const uint8_t> bits,
                  const BITMAPINFO* pbmi, UINT iUsage, DWORD dwRop);

// The description of a GDI object: for a bitmap, a BITMAP (cbBuffer at least its size).
// Returns the bytes written, 0 for anything else.
int GetObject(const CGdiObject* pObject, int cbBuffer, void* lpvObject);

namespace mor::afx {
// The 54 bytes before the pixels of a 24-bit, bottom-up, uncompressed BMP file (72 dots per
// inch); the rows follow, bottom row first, each padded to a multiple of 4 bytes.
std::string BmpFileHeader24(uint32_t width, uint32_t height);
// The bitmap's picture as a BMP file: 24-bit, bottom-up, uncompressed.
std::string EncodeBmp(const CBitmap& bitmap);
// Writes it beside the target and renames it over, so a failed write leaves the old file.
Result<void> WriteBmpFile(const std::filesystem::path& path, const CBitmap& bitmap);
} // namespace mor::afx
