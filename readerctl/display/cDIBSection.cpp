/*
 * Holds a 24-bit image as a DIB section selected into a memory DC of its own, so GDI copies and
 * direct byte access through m_bits work on the same pixels. Create comes first; LoadPictureBlt
 * then fills the image and PaintPicture copies it out, both doing nothing while there is no DC.
 * RandomiseBits and ResampleInto go through m_bits instead and return early when it is null.
 * ClearUp takes everything down and also runs at the start of Create and in the destructor.
 */
#include "readerctl/display/cDIBSection.h"

#include "platform/afx/Clipboard.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Clock.h"
#include "readerctl/core/UserTexts.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mor::readerctl {

namespace {

// Halves go to the even neighbour.
int RoundHalfEven(float value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

} // namespace

cDIBSection::~cDIBSection() {
    ClearUp();
}

// The DIB form is declined with a message. Otherwise the image is painted into a separate bitmap,
// so this object keeps its own section whatever the clipboard does with the copy.
bool cDIBSection::CopyToClipboard(bool asDib) {
    if (asDib) {
        vb::MsgBox(kNoDibOnClipboard, vb::vbOKOnly, GetResText(TextId::Message));
        return false;
    }
    auto bitmap = std::make_unique<CBitmap>();
    if (!bitmap->CreateCompatibleBitmap(nullptr, Width(), Height())) {
        return false;
    }
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(bitmap.get());
    PaintPicture(&memory, 0, 0, -1, -1, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before it is handed over; a bitmap still selected in a
    // DC cannot be used freely elsewhere.
    memory.SelectObject(old);
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    EmptyClipboard();
    // Ownership passes to the clipboard call here. On the earlier returns the unique_ptr frees the
    // bitmap.
    const bool taken = SetClipboardData(CF_BITMAP, std::move(bitmap));
    CloseClipboard();
    return taken;
}

// Fills m_info, then makes the section from it. `section` is replaced only on success; on failure
// m_bits becomes null, which the pixel methods test for.
bool cDIBSection::CreateDIB(CDC* dc, int32_t width, int32_t height,
                            std::unique_ptr<CBitmap>& section) {
    BITMAPINFOHEADER& info = m_info.bmiHeader;
    info = BITMAPINFOHEADER{};
    info.biSize = 40;
    info.biWidth = width;
    // A positive height means bottom row first, so m_bits points at the lowest row of the picture.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = DWORD(BytesPerScanLine()) * DWORD(std::max(height, 0));
    auto made = std::make_unique<CBitmap>();
    void* bits = nullptr;
    if (!made->CreateDIBSection(dc, &m_info, DIB_RGB_COLORS, &bits)) {
        m_bits = nullptr;
        return false;
    }
    m_bits = static_cast<uint8_t*>(bits);
    section = std::move(made);
    return true;
}

// If the bitmap cannot be described, the present image stays. Once Create has begun, the present
// image is gone even if the new one fails.
void cDIBSection::CreateFromPicture(CBitmap& picture) {
    BITMAP description;
    if (GetObject(&picture, sizeof(BITMAP), &description) == 0) {
        return;
    }
    if (!Create(description.bmWidth, description.bmHeight)) {
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&picture);
    LoadPictureBlt(&memory, 0, 0, description.bmWidth, description.bmHeight, SRCCOPY);
    // Deselected before the DC is deleted, since the picture belongs to the caller and outlives
    // this DC.
    memory.SelectObject(old);
    memory.DeleteDC();
}

// Drops the old image first, so a failure leaves the object empty rather than holding the former
// picture.
bool cDIBSection::Create(int32_t width, int32_t height) {
    ClearUp();
    m_hdc = std::make_unique<CDC>();
    if (!m_hdc->CreateCompatibleDC(nullptr)) {
        m_hdc.reset();
        return false;
    }
    if (!CreateDIB(m_hdc.get(), width, height, m_hDib)) {
        m_hdc->DeleteDC();
        m_hdc.reset();
        return false;
    }
    // The bitmap replaced here is kept for ClearUp, which needs it to free the section from the
    // DC.
    m_oldBitmap = m_hdc->SelectObject(m_hDib.get());
    return true;
}

// A negative width or height means the full size of this image. Pixels are copied one to one,
// without scaling.
void cDIBSection::LoadPictureBlt(CDC* source, int32_t left, int32_t top, int32_t width,
                                 int32_t height, DWORD rop) {
    if (!m_hdc || !source) {
        return;
    }
    m_hdc->BitBlt(0, 0, width < 0 ? Width() : width, height < 0 ? Height() : height, source, left,
                  top, rop);
}

void cDIBSection::PaintPicture(CDC* destination, int32_t left, int32_t top, int32_t width,
                               int32_t height, int32_t sourceLeft, int32_t sourceTop, DWORD rop) {
    if (!m_hdc || !destination) {
        return;
    }
    destination->BitBlt(left, top, width < 0 ? Width() : width, height < 0 ? Height() : height,
                        m_hdc.get(), sourceLeft, sourceTop, rop);
}

void cDIBSection::RandomiseBits(bool grey) {
    if (!m_bits) {
        return;
    }
    const auto sinceMidnight = win::CurrentClock().Now().time_since_epoch() % std::chrono::days(1);
    // Seeded with the milliseconds since midnight: 1.5 seconds past gives 1500. Two calls within
    // the same millisecond produce the same pattern.
    std::mt19937 generator(
        uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceMidnight).count()));
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    // Maps a draw from 0 up to 1 onto 0 to 255; 0.5 gives 127.5, rounded to 128.
    const auto next = [&] { return uint8_t(RoundHalfEven(uniform(generator) * 255.0f)); };
    // DIB rows are padded to a multiple of four bytes: 101 pixels need 303 bytes but take 304.
    // Rows are therefore stepped by this length and not by three times the width.
    const int32_t rowBytes = BytesPerScanLine();
    if (grey) {
        for (int32_t y = 0; y < Height(); ++y) {
            uint8_t* row = m_bits + size_t(y) * size_t(rowBytes);
            for (int32_t x = 0; x < Width(); ++x) {
                const uint8_t v = next();
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
        return;
    }
    // Bytes lie in the order blue, green, red, so blue stays 0 while the other two vary. Going
    // column by column settles which pixel gets which draw; swapping the loops would change the
    // pattern for a given seed.
    for (int32_t x = 0; x < Width(); ++x) {
        for (int32_t y = 0; y < Height(); ++y) {
            uint8_t* pixel = m_bits + size_t(y) * size_t(rowBytes) + size_t(3 * x);
            pixel[0] = 0;
            pixel[1] = next();
            pixel[2] = next();
        }
    }
}

// The order matters: the section is deselected, then freed, and the DC goes last. Everything ends
// up null, so a repeated call or one on an empty object does no harm.
void cDIBSection::ClearUp() {
    if (m_hdc) {
        if (m_hDib) {
            m_hdc->SelectObject(m_oldBitmap);
            m_hDib.reset();
        }
        m_hdc->DeleteDC();
        m_hdc.reset();
    }
    m_hDib.reset();
    m_oldBitmap = nullptr;
    m_bits = nullptr;
}

// Takes the height first, unlike Create. Returns null when the new image cannot be made; an
// unchanged size is copied without interpolation.
std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t newHeight, int32_t newWidth) {
    auto resampled = std::make_unique<cDIBSection>();
    if (!resampled->Create(newWidth, newHeight)) {
        return nullptr;
    }
    if (newWidth == Width() && newHeight == Height()) {
        resampled->LoadPictureBlt(m_hdc.get(), 0, 0, -1, -1, SRCCOPY);
    } else {
        ResampleInto(*resampled);
    }
    return resampled;
}

// Bilinear scaling: a target pixel is blended from the four source pixels around its mapped
// position.
void cDIBSection::ResampleInto(cDIBSection& target) const {
    const int32_t width = Width();
    const int32_t height = Height();
    if (!m_bits || !target.m_bits || width < 1 || height < 1) {
        return;
    }
    // Scaling by width - 1 keeps the right-hand neighbour inside the source. From 5 to 8 columns
    // the step is 4 / 8 = 0.5, so the last target column, 7, maps to 3.5 and blends columns 3 and
    // 4.
    const float xScale = float(width - 1) / float(target.Width());
    const float yScale = float(height - 1) / float(target.Height());
    const size_t rowBytes = size_t(BytesPerScanLine());
    const size_t targetRowBytes = size_t(target.BytesPerScanLine());
    const auto at = [&](int32_t x, int32_t y) {
        return m_bits + size_t(y) * rowBytes + size_t(3 * x);
    };
    for (int32_t i = 0; i < target.Height(); ++i) {
        const float fy = float(i) * yScale;
        const int32_t iy = int32_t(fy);
        const float dy = fy - float(iy);
        // A source one pixel high has no row above: the row stands for its neighbour.
        const int32_t iyNext = std::min(iy + 1, height - 1);
        uint8_t* out = target.m_bits + size_t(i) * targetRowBytes;
        for (int32_t j = 0; j < target.Width(); ++j) {
            const float fx = xScale * float(j);
            const int32_t ix = int32_t(fx);
            const float dx = fx - float(ix);
            const int32_t ixNext = std::min(ix + 1, width - 1);
            // Blends vertically in both columns, then horizontally, rounding after each step. With
            // dy = 0.25, values 100 and 200 give c1 = 125; if c2 is 50 and dx = 0.5, the result is
            // 87.5, rounded to 88. Dropping the intermediate rounding could shift results
            // slightly.
            for (int c = 0; c < 3; ++c) {
                const int c1 =
                    RoundHalfEven((1 - dy) * float(at(ix, iy)[c]) + dy * float(at(ix, iyNext)[c]));
                const int c2 = RoundHalfEven((1 - dy) * float(at(ixNext, iy)[c]) +
                                             dy * float(at(ixNext, iyNext)[c]));
                const int value = RoundHalfEven((1 - dx) * float(c1) + dx * float(c2));
                out[3 * j + c] = uint8_t(std::clamp(value, 0, 255));
            }
        }
    }
}

} // namespace mor::readerctl
