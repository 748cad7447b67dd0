/*
 * Moves pixels between raw memory described by a BITMAPINFO, CBitmap pictures, device contexts and
 * BMP files. SetDIBits, StretchDIBits and CBitmap::CreateDIBSection first pass the header through
 * IsSupportedDib, and the two that read caller bytes then ask Holds whether the span is long
 * enough before StoredRows wraps it. Row order is the recurring concern: a source header says it
 * by the sign of biHeight, a bitmap by the flipped flag that CreateDIBSection sets. Writing a file
 * goes from WriteBmpFile through EncodeBmp, which puts BmpFileHeader24 in front of the padded
 * rows.
 */
#include "platform/afx/Dib.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <algorithm>
#include <cstring>

namespace mor::afx {

namespace {

// The cap on the width keeps the row arithmetic inside a LONG: 16384 pixels at 32 bits are 524288
// bits, or 65536 bytes a row.
constexpr LONG kMaxSide = 16384;

QImage::Format FormatOf(WORD bitCount) {
    switch (bitCount) {
    case 16:
        return QImage::Format_RGB555; // 5-5-5, blue in the low bits, the top bit unused
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32; // blue, green, red, then the unused byte
    default:
        return QImage::Format_Invalid;
    }
}

LONG Rows(const BITMAPINFOHEADER& header) {
    return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

// Whether `bits` hold `rows` stored rows of the layout.
bool Holds(const BITMAPINFOHEADER& header, std::span<const uint8_t> bits, LONG rows) {
    return uint64_t(bits.size()) >=
           uint64_t(DibRowBytes(header.biWidth, header.biBitCount)) * uint64_t(rows);
}

// The stored rows [first, first + count) of `bits` as a picture of their own, in stored order.
QImage StoredRows(const BITMAPINFOHEADER& header, std::span<const uint8_t> bits, LONG first,
                  LONG count) {
    // The QImage refers to the caller's bytes without copying them, so they must stay alive as
    // long as the picture does. Callers check the range with Holds beforehand; nothing is checked
    // here.
    const LONG rowBytes = DibRowBytes(header.biWidth, header.biBitCount);
    return QImage(bits.data() + size_t(first) * size_t(rowBytes), header.biWidth, count, rowBytes,
                  FormatOf(header.biBitCount));
}

} // namespace

LONG DibRowBytes(LONG width, WORD bitCount) {
    // The result 0 doubles as the refusal, which lets IsSupportedDib test width and depth with one
    // call.
    if (width <= 0 || width > kMaxSide || FormatOf(bitCount) == QImage::Format_Invalid) {
        return 0;
    }
    // Rounds the bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 gives 4 words, so the row takes 16 bytes, the last one padding.
    return (width * bitCount + 31) / 32 * 4;
}

bool IsSupportedDib(const BITMAPINFOHEADER& header) {
    // A longer header passes too, since the fields read here all lie in the first 40 bytes.
    return header.biSize >= 40 && header.biPlanes == 1 && header.biCompression == BI_RGB &&
           DibRowBytes(header.biWidth, header.biBitCount) > 0 && header.biHeight != 0 &&
           Rows(header) <= kMaxSide;
}

} // namespace mor::afx

using mor::afx::DibRowBytes;
using mor::afx::IsSupportedDib;

BOOL CBitmap::CreateDIBSection(CDC*, const BITMAPINFO* pbmi, UINT iUsage, void** ppvBits) {
    // Cleared before the checks, so a refused call leaves the caller a null pointer and not a
    // stale one.
    if (ppvBits) {
        *ppvBits = nullptr;
    }
    if (!pbmi || iUsage != DIB_RGB_COLORS || !IsSupportedDib(pbmi->bmiHeader)) {
        return FALSE;
    }
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    const LONG rowBytes = DibRowBytes(header.biWidth, header.biBitCount);
    const LONG rows = mor::afx::Rows(header);
    // Zero-filled, so a new section starts out black.
    std::vector<uchar> bits(size_t(rowBytes) * size_t(rows), 0);
    // The picture wraps the memory itself, so drawing and direct writes meet in one place.
    QImage image(bits.data(), header.biWidth, rows, rowBytes,
                 mor::afx::FormatOf(header.biBitCount));
    // The new picture goes in before the buffer is replaced, so the bitmap's picture does not
    // refer to an old buffer that is already freed. The local image shares the pixels until it
    // goes out of scope; after that, a write through the bitmap's sole reference lands in the
    // wrapped memory instead of a detached copy.
    m_data->image = image;
    m_data->bits = std::move(bits); // the buffer moves with its address
    // With a positive height the first row in memory is the picture's bottom row, so the image is
    // upside down and its users must allow for that.
    m_data->flipped = header.biHeight > 0;
    m_created = true;
    if (ppvBits) {
        *ppvBits = m_data->bits.data();
    }
    return TRUE;
}

bool CBitmap::IsDIBSection() const {
    return m_created && !m_data->bits.empty();
}

// The span starts with stored row uStartScan, not with row 0, so Holds and StoredRows count from
// its beginning while the target row is worked out from uStartScan.
int SetDIBits(CDC*, CBitmap* pBitmap, UINT uStartScan, UINT cScanLines,
              std::span<const uint8_t> bits, const BITMAPINFO* pbmi, UINT fuColorUse) {
    if (!pBitmap || !pBitmap->GetSafeHandle() || !pbmi || fuColorUse != DIB_RGB_COLORS ||
        !IsSupportedDib(pbmi->bmiHeader)) {
        return 0;
    }
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    const LONG rows = mor::afx::Rows(header);
    // The start is checked before the subtraction, which therefore cannot wrap below 0: with 10
    // rows and a start of 8, at most 2 lines are accepted.
    if (cScanLines == 0 || uStartScan >= UINT(rows) || cScanLines > UINT(rows) - uStartScan ||
        !mor::afx::Holds(header, bits, LONG(cScanLines))) {
        return 0;
    }
    mor::afx::BitmapData& target = *pBitmap->Data();
    // Converted to the target's own format first, so the rows can be copied as plain bytes below.
    const QImage lines = mor::afx::StoredRows(header, bits, 0, LONG(cScanLines))
                             .convertToFormat(target.image.format());
    // The narrower of the two widths is copied; further source columns are dropped, and further
    // target columns keep their pixels.
    const int width = std::min(target.image.width(), lines.width());
    const size_t rowBytes = size_t(width) * size_t(lines.depth() / 8);
    for (UINT i = 0; i < cScanLines; ++i) {
        const LONG stored = LONG(uStartScan + i);
        // Turns a stored row into one counted from the top: of 10 bottom-up rows, stored row 0 is
        // picture row 9 and stored row 9 is picture row 0.
        const LONG pictureRow = header.biHeight > 0 ? rows - 1 - stored : stored;
        // Rows below the bitmap's bottom edge are skipped but still count in the returned number.
        if (pictureRow >= target.image.height()) {
            continue;
        }
        // A flipped target needs a second turn: picture row 9 of a 10-row section lies in image
        // row 0.
        const int targetRow = target.flipped ? target.image.height() - 1 - pictureRow : pictureRow;
        std::memcpy(target.image.scanLine(targetRow), lines.constScanLine(int(i)), rowBytes);
    }
    return int(cScanLines);
}

int StretchDIBits(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc,
                  int ySrc, int nSrcWidth, int nSrcHeight, std::span<const uint8_t> bits,
                  const BITMAPINFO* pbmi, UINT iUsage, DWORD dwRop) {
    if (!pDC || !pbmi || iUsage != DIB_RGB_COLORS || !IsSupportedDib(pbmi->bmiHeader)) {
        return 0;
    }
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    const LONG rows = mor::afx::Rows(header);
    // The whole picture must be present, even when a small part of it is drawn.
    if (!mor::afx::Holds(header, bits, rows)) {
        return 0;
    }
    QImage picture =
        mor::afx::StoredRows(header, bits, 0, rows).convertToFormat(QImage::Format_RGB32);
    // The picture is turned upright here because the blit below counts source rows from the top.
    if (header.biHeight > 0) {
        picture = picture.mirrored(false, true);
    }
    CBitmap source;
    source.CreateBitmap(header.biWidth, rows);
    source.Data()->image = picture;
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    memory.SelectObject(&source);
    // A bottom-up layout measures from the picture's bottom edge, and its rectangle still
    // comes out upright: the same corner and extent, counted from the other side.
    const int ySrcPicture = header.biHeight > 0 ? int(rows) - ySrc - nSrcHeight : ySrc;
    const BOOL drawn = pDC->StretchBlt(xDest, yDest, nDestWidth, nDestHeight, &memory, xSrc,
                                       ySrcPicture, nSrcWidth, nSrcHeight, dwRop);
    memory.SelectObject(static_cast<CBitmap*>(nullptr));
    // A negative source height asks for mirroring, so the count is its absolute value.
    return drawn ? std::abs(nSrcHeight) : 0;
}

int GetObject(const CGdiObject* pObject, int cbBuffer, void* lpvObject) {
    // The kind is checked before the cast to CBitmap, and the buffer size before a whole BITMAP is
    // written into it.
    if (!pObject || !pObject->GetSafeHandle() || pObject->GetKind() != CGdiObject::Kind::Bitmap ||
        cbBuffer < int(sizeof(BITMAP)) || !lpvObject) {
        return 0;
    }
    static_cast<const CBitmap*>(pObject)->GetBitmap(static_cast<BITMAP*>(lpvObject));
    return int(sizeof(BITMAP));
}

namespace mor::afx {

namespace {
void PutLe(std::string& out, uint32_t value, int bytes) {
    // Shifting the value, instead of copying its memory, gives low byte first on any machine: 54
    // in 4 bytes becomes 54, 0, 0, 0.
    for (int i = 0; i < bytes; ++i) {
        out.push_back(char((value >> (8 * i)) & 0xFF));
    }
}
} // namespace

std::string BmpFileHeader24(uint32_t width, uint32_t height) {
    // Pads the row to 4 bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3 is 16.
    const uint32_t imageBytes = ((width * 3 + 3) & ~3u) * height;
    std::string out;
    out += "BM";
    // 54 is the 14-byte file header plus the 40-byte information header.
    PutLe(out, 54 + imageBytes, 4); // file size
    PutLe(out, 0, 4);               // reserved
    PutLe(out, 54, 4);              // where the pixels start
    PutLe(out, 40, 4);              // the header follows the file header
    PutLe(out, width, 4);
    PutLe(out, height, 4); // positive: bottom row first
    PutLe(out, 1, 2);      // planes
    PutLe(out, 24, 2);     // bits a pixel
    PutLe(out, BI_RGB, 4);
    PutLe(out, imageBytes, 4);
    PutLe(out, 2835, 4); // 72 dots per inch
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4); // no palette
    PutLe(out, 0, 4);
    return out;
}

std::string EncodeBmp(const CBitmap& bitmap) {
    const BitmapData& data = *bitmap.Data();
    QImage picture = data.image.convertToFormat(QImage::Format_BGR888);
    // A flipped picture already lies bottom row first, so just the upright kind is turned.
    if (!data.flipped) {
        picture = picture.mirrored(false, true); // the file stores the bottom row first
    }
    const uint32_t width = uint32_t(picture.width());
    const uint32_t height = uint32_t(picture.height());
    // Must match the row size in BmpFileHeader24, or the sizes written there would disagree with
    // the pixels that follow.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::string out = BmpFileHeader24(width, height);
    out.reserve(out.size() + rowBytes * height);
    for (uint32_t row = 0; row < height; ++row) {
        const char* line = reinterpret_cast<const char*>(picture.constScanLine(int(row)));
        // Pixels and padding are appended apart, so the padding is zero whatever the QImage holds
        // there; a width of 5 adds 15 bytes and one zero.
        out.append(line, width * 3);
        out.append(rowBytes - width * 3, '\0');
    }
    return out;
}

Result<void> WriteBmpFile(const std::filesystem::path& path, const CBitmap& bitmap) {
    // Checked here because EncodeBmp reads the bitmap's data without a test of its own.
    if (!bitmap.GetSafeHandle()) {
        return MakeError("no bitmap to write to " + mor::win::MessageNameOf(path));
    }
    return win::WriteFileAtomically(path, EncodeBmp(bitmap));
}

} // namespace mor::afx
