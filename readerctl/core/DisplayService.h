#pragma once
// What the control asks of its display, and the one writer of DisplayState. The display folder
// implements the layouts and the drawing; this base draws nothing (tests of other parts).

#include "readerctl/core/OwnedState.h"
#include "readerctl/core/ScreenLayoutState.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace mor::readerctl {

class ActivityGridHandOver;

class DisplayService {
public:
    virtual ~DisplayService() = default;

    // Lays the cells out for a layout number of Multi_Screen_Mode (0: the single view). The
    // caller's number may come back remapped for a unit of 16 cameras.
    virtual void LayoutScreens(int32_t& layout) = 0;
    // The same for a caller that does not want the remapped number back.
    void ShowLayout(int32_t layout) { LayoutScreens(layout); }

    // The control's layout and the field being drawn; callers set ShownCamera, ShownCell and
    // FieldLength before DrawWaveletField.
    ScreenLayoutState& Layout() { return m_layout; }
    const ScreenLayoutState& Layout() const { return m_layout; }

    // Decodes one compressed field into the cell of ShownCell. Returns false when the codec
    // refused it: the cell keeps its picture.
    virtual bool DrawWaveletField(std::span<const uint8_t> field, std::string_view text,
                                  uint8_t quality) = 0;
    // The overlays of a shown field.
    virtual void DrawTimeStamp() = 0;
    virtual void DrawEventFlags(uint8_t camera, uint8_t code) = 0;
    virtual void DrawQualityMark(uint8_t camera, uint8_t quality) = 0;
    virtual void DrawCameraNumber(int16_t layout) = 0;
    virtual void DrawCornerText(std::string_view text) = 0;
    // Removes the step frames of all cells.
    virtual void EraseBorder() = 0;
    // A source was opened (a file, a unit): the first field the codec refuses is told again.
    virtual void NewSource() = 0;

    // The activity-grid editor while it is open; none otherwise.
    void SetActivityGrid(ActivityGridHandOver* grid) { m_activityGrid = grid; }
    ActivityGridHandOver* ActivityGrid() const { return m_activityGrid; }

    // The cameras of the cells of the paged layouts.
    void InitArrays();
    // Puts a camera into one entry of a CamMap table; false when the table has no such entry.
    bool SetCamMapEntry(size_t table, size_t entry, uint8_t camera);
    // The picture's colour depth; bytes per pixel stay as they were for a depth other than 16,
    // 24 or 32 (the field drawing copes with 0).
    void SetDisplayFormat(int bitsPerPixel);
    void SetAdjustedDrawMask(int16_t mask);
    void SetFullScreenSizeCode(uint8_t code);

protected:
    static DisplayState& State() { return DisplaySlot::Write(); }

private:
    ScreenLayoutState m_layout;
    ActivityGridHandOver* m_activityGrid = nullptr;
};

} // namespace mor::readerctl
