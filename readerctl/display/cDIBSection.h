#pragma once
// A 24-bit bottom-up device-independent bitmap with its own memory device context and direct
// access to its pixel rows: 3 bytes a pixel (blue, green, red), each row BytesPerScanLine bytes,
// the bottom row of the picture first in memory. Snapshots copy the shown picture into one; the
// JPEG reader and writer move rows between its memory and the codec. It also copies whole
// pictures in and out, resamples bilinearly into a new section, fills itself with random pixels
// and puts itself on the clipboard.

#include "platform/afx/DC.h"
#include "platform/afx/Dib.h"
#include "platform/afx/GdiObjects.h"

#include <cstdint>
#include <memory>

namespace mor::readerctl {

class cDIBSection {
public:
    static constexpr const char* kNoDibOnClipboard =
        "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!";

    cDIBSection() = default;
    ~cDIBSection();
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // As a bitmap only: asking for a DIB shows why not and puts nothing there. True when the
    // clipboard took the bitmap.
    bool CopyToClipboard(bool asDib);
    // Fills Info for the size and makes a section on `dc` into `section`, its pixels' address
    // into DIBSectionBitsPtr; neither selects it nor lets go of an earlier one.
    bool CreateDIB(CDC* dc, int32_t width, int32_t height, std::unique_ptr<CBitmap>& section);
    // Becomes the size of the picture and a copy of it; stays empty when that size cannot be made.
    void CreateFromPicture(CBitmap& picture);
    // Replaces what the object held with a new section of that size selected into its own
    // memory context.
    bool Create(int32_t width, int32_t height);

    // They keep answering for a released section.
    int32_t BytesPerScanLine() const { return (3 * Width() + 3) & ~3; }
    int32_t Width() const { return m_info.bmiHeader.biWidth; }
    int32_t Height() const { return m_info.bmiHeader.biHeight; }
    const BITMAPINFOHEADER& Info() const { return m_info.bmiHeader; }

    // Copies from `source` at (left, top) into the section at (0, 0); a negative width or
    // height stands for the section's.
    void LoadPictureBlt(CDC* source, int32_t left, int32_t top, int32_t width, int32_t height,
                        DWORD rop = SRCCOPY);
    // Copies the section from (sourceLeft, sourceTop) to the destination rectangle; a negative
    // width or height stands for the section's.
    void PaintPicture(CDC* destination, int32_t left, int32_t top, int32_t width, int32_t height,
                      int32_t sourceLeft, int32_t sourceTop, DWORD rop = SRCCOPY);

    CDC* hdc() const { return m_hdc.get(); }
    CBitmap* hDib() const { return m_hDib.get(); }
    uint8_t* DIBSectionBitsPtr() const { return m_bits; }

    void RandomiseBits(bool grey);
    // Lets go of the section and the context; Info stays.
    void ClearUp();
    // A new section of that size (the height first) holding this picture resampled; null
    // when it cannot be made.
    std::unique_ptr<cDIBSection> Resample(int32_t newHeight, int32_t newWidth);

private:
    void ResampleInto(cDIBSection& target) const;

    std::unique_ptr<CBitmap> m_hDib;
    CBitmap* m_oldBitmap = nullptr;
    std::unique_ptr<CDC> m_hdc;
    uint8_t* m_bits = nullptr;
    BITMAPINFO m_info{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
};

} // namespace mor::readerctl
