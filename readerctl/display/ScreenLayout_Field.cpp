#include "readerctl/display/ScreenLayout.h"

#include "platform/afx/DC.h"
#include "platform/afx/Dib.h"
#include "platform/afx/GdiObjects.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ActivityGridHandOver.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/SharedTables.h"

#include <cmath>

// Drawing one compressed field into its cell. The codec writes the picture bottom row first
// into the decode target, which is laid out the same way, so the target holds the picture
// upright. The cell copies are given as the recorder software has always given them, in rows
// of the picture held upside down: source top row t with a negative height -b stands for the
// picture rows from H - 1 - t down b rows, H being the decoded picture's height.

namespace mor::readerctl {

namespace {

constexpr COLORREF kStepFrameColour = RGB(255, 0, 0);

struct CellCopy {
    int32_t destWidth;
    int32_t destHeight;
    int32_t sourceLeft;
    int32_t sourceTop; // in rows of the picture held upside down
    int32_t sourceWidth;
    int32_t sourceHeight; // negative: upward from sourceTop
};

// The large cell of layout 40 shows the viewport of the field decoded at the next larger size,
// enlarged over three cells and the gaps between them.
constexpr CellCopy kBigCellPal{523, 408, 8, 270, 346, -254};
constexpr CellCopy kBigCellNtsc{523, 364, 7, 235, 346, -225};

// Rounds to the nearest whole number, halves to the even one.
int32_t RoundHalfEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

bool ScreenLayout::BigCell() const {
    const ScreenLayoutState& state = Layout();
    return state.ScreenMode == 40 && state.SingleView == 0 && state.ShownCell == 7;
}

bool ScreenLayout::EnsureDecodeTarget(int32_t width, int32_t height, int bitsPerPixel) {
    if (m_decodeBitmap && width == m_decodeWidth && height == m_decodeHeight &&
        bitsPerPixel == m_decodeBitsPerPixel) {
        return true;
    }
    if (!m_decodeDC) {
        m_decodeDC = std::make_unique<CDC>();
        m_decodeDC->CreateCompatibleDC(&m_control.Picture1().ImageDC());
    }
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom row first, as the codec writes it
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    auto bitmap = std::make_unique<CBitmap>();
    void* bits = nullptr;
    if (!bitmap->CreateDIBSection(m_decodeDC.get(), &info, DIB_RGB_COLORS, &bits) ||
        bits == nullptr) {
        return false;
    }
    // The new target is selected before the old one goes: the DC never holds a freed bitmap.
    // What the first target replaced is the DC's own (none for a new DC), to go back at the end;
    // a later target replaces only our previous one.
    CBitmap* replaced = m_decodeDC->SelectObject(bitmap.get());
    if (!m_decodeBitmap) {
        m_oldBitmap = replaced;
    }
    m_decodeBitmap = std::move(bitmap);
    m_decodeBits = static_cast<uint8_t*>(bits);
    m_decodeBytes = size_t(afx::DibRowBytes(width, WORD(bitsPerPixel))) * size_t(height);
    m_decodeWidth = width;
    m_decodeHeight = height;
    m_decodeBitsPerPixel = bitsPerPixel;
    return true;
}

void ScreenLayout::NewSource() {
    m_refusedFields = 0;
    m_refusalTold = false;
}

void ScreenLayout::TellRefused(kelvadi::Status status) {
    ++m_refusedFields;
    if (m_refusalTold) {
        return;
    }
    m_refusalTold = true;
    const ScreenLayoutState& state = Layout();
    win::ReportWarning("DrawWaveletField: the codec refused a field of camera " +
                       std::to_string(state.ShownCamera + 1) + " (status " +
                       std::to_string(int(status)) +
                       "); its cell keeps its picture, and later refusals of this source are "
                       "only counted");
    m_control.Raise().DisplayMessage("Error while decompressing...");
}

bool ScreenLayout::DrawWaveletField(std::span<const uint8_t> field, std::string_view text,
                                    uint8_t quality) {
    (void)quality; // callers draw the quality mark themselves
    ScreenLayoutState& state = Layout();
    const bool bigCell = BigCell();
    const int32_t cellIndex = state.SingleView != 0 ? 0 : state.ShownCell;
    if (cellIndex < 0 || cellIndex >= state.CellCount || size_t(cellIndex) >= state.Cells.size() ||
        (bigCell && state.Cells.size() < 8)) {
        win::ReportWarning("DrawWaveletField: no cell " + std::to_string(cellIndex) +
                           " for camera " + std::to_string(state.ShownCamera + 1));
        return false;
    }

    // Decode straight into the target.
    const uint8_t code = bigCell ? (m_control.Source().isPal ? 1 : 11) : state.SizeCode;
    kelvadi::PictureSize size{};
    const int bitsPerPixel = CurrentDisplay().bitsPerPixel;
    if (!kelvadi::picture_size(code, size)) {
        TellRefused(kelvadi::Status::BadSizeCode);
        return false;
    }
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        TellRefused(kelvadi::Status::BadDisplayBits);
        return false;
    }
    // A 24-bit display shows 32-bit colours exactly, and the picture the cells are copied into
    // holds 32 bits a pixel: fields are decoded in its form, so a cell's copy moves rows as
    // they are instead of converting every pixel.
    const int decodeBits = bitsPerPixel == 24 ? 32 : bitsPerPixel;
    if (!EnsureDecodeTarget(size.width, size.height, decodeBits)) {
        win::ReportWarning("DrawWaveletField: no decode target of " + std::to_string(size.width) +
                           " x " + std::to_string(size.height));
        return false;
    }
    if (state.FieldLength > 0 && size_t(state.FieldLength) < field.size()) {
        field = field.first(size_t(state.FieldLength));
    }
    const kelvadi::DecodeResult decoded = kelvadi::convertvb(
        field, code, uint8_t(decodeBits), std::span(m_decodeBits, m_decodeBytes), *m_scratch);
    if (decoded.status != kelvadi::Status::Ok) {
        TellRefused(decoded.status);
        return false;
    }

    // The drawn size.
    int32_t a = state.Viewport != 0 ? state.ViewportWidth : state.ImageWidth;
    int32_t b = state.Viewport != 0 ? state.ViewportHeight : state.ImageHeight;

    const int16_t adjust =
        state.ShownCamera >= 0 && state.ShownCamera < int16_t(Tables().CameraTable.size())
            ? Tables().CameraTable[size_t(state.ShownCamera)].AdjustFlags
            : int16_t(0);
    if ((adjust & CurrentDisplay().adjustedDrawMask) == 0) {
        CellCopy copy{};
        if (state.SizeCode == 0 || state.SizeCode == 10) {
            // The upper half of the full-size picture, each line shown twice.
            copy = {a,
                    b,
                    state.ViewportLeft,
                    RoundHalfEven(state.ImageHeight - state.ViewportTop / 2.0 - 1),
                    a,
                    -RoundHalfEven(b / 2.0)};
        } else if (bigCell) {
            copy = m_control.Source().isPal ? kBigCellPal : kBigCellNtsc;
            a = copy.sourceWidth;
            b = -copy.sourceHeight;
        } else {
            copy = {a, b, state.ViewportLeft, state.ViewportTop + b - 1, a, -b};
        }
        const ScreenCell& cell = state.Cells[size_t(bigCell ? 7 : cellIndex)];
        const int32_t pictureTop = decoded.height - 1 - copy.sourceTop;
        const CRect drawn(cell.Left, cell.Top, cell.Left + copy.destWidth,
                          cell.Top + copy.destHeight);
        BeforeDrawing();
        m_control.Picture1().ImageDC().StretchBlt(
            cell.Left, cell.Top, copy.destWidth, copy.destHeight, m_decodeDC.get(), copy.sourceLeft,
            pictureTop, copy.sourceWidth, -copy.sourceHeight, SRCCOPY);
        AfterDrawing(drawn, true);
        // Only the cell drawn is painted again, not the whole picture.
        m_control.Picture1().Refresh(drawn);
    }

    // Step frames, while fields are stepped one at a time in mobile-unit mode.
    if (MobileUnitMode() && state.SingleStep == -1) {
        const int32_t w = ShownWidth();
        const int32_t h = ShownHeight();
        FrameCell(cellIndex, w, h, bigCell, kStepFrameColour);
        if (state.SingleView == 0) {
            for (int32_t i = 0; i < state.CellCount; ++i) {
                if (i != cellIndex) {
                    FrameCell(i, w, h, state.ScreenMode == 40 && i == 7, kDisplayBackColour);
                }
            }
        }
    }

    DrawTimeStamp();
    if (MobileUnitMode()) {
        DrawCornerText(text);
    }
    if (state.GridImageRequested == -1) {
        state.GridImageRequested = 0;
        if (ActivityGridHandOver* grid = ActivityGrid()) {
            grid->TakeGridPicture(m_control.Picture1());
        }
    }
    return true;
}

} // namespace mor::readerctl
