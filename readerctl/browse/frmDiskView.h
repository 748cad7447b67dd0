#pragma once
// The disk analysis window: what a unit (or an open recorded file) holds, block by block, as
// bars of coloured columns, one bar per camera of a recorder or three for a mobile unit. Three
// zoom levels, a scroll bar at the finer two, a status line with the time under the mouse, a
// prompt to refresh when the unit reports new data, a mouse selection with its pop-up menu,
// the play and record markers and the volume list of several-volume units. The window never
// talks to the unit: every command leaves as one of its events.

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbMenu.h"
#include "readerctl/core/ContainerEvents.h"
#include "readerctl/core/UnitTimeText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mor::vb {
class VbPictureBox;
struct VbLine;
} // namespace mor::vb

namespace mor::readerctl {

class frmDiskView;

// GenericEvent's first value: what the window, or the export window through it, asks.
enum class DiskViewCommand : int32_t {
    StopPlay = 0,     // and close the recorded file
    ReadBlock = 1,    // value2 the block to read from the unit
    AskDiskMap = 2,   //
    ChooseVolume = 3, // value2 the volume
    ShowFields = 4,   // value2 0 stops drawing fields, 1 draws them again
    LayoutForty = 5,  // the screens in layout 40
};

// The window's ten events, in their order; every argument by reference, as the handlers may
// read and change them.
class DiskViewEvents {
public:
    virtual ~DiskViewEvents() = default;
    virtual void PositionPlayPointer(int32_t& index) = 0;
    virtual void GenericEvent(int32_t& value1, int32_t& value2) = 0;
    virtual void LoadFormInfo(frmDiskView& window) = 0;
    virtual void SaveFormInfo(frmDiskView& window) = 0;
    virtual void Protect(int32_t& first, int32_t& last) = 0;
    virtual void GetLogFile(uint32_t& firstTime, uint32_t& lastTime) = 0;
    virtual void UnProtect(int32_t& first, int32_t& last) = 0;
    virtual void EraseDisk() = 0;
    virtual void EraseSelect(int32_t& first, int32_t& last) = 0;
    virtual void ShowDiskSearch(uint32_t& startTime, uint32_t& endTime) = 0;
};

class frmDiskView : public vb::VbForm {
public:
    explicit frmDiskView(DiskViewEvents& events);
    ~frmDiskView() override;

    // Analyses the table again from the whole disk (after each new table).
    void RefreshTheGraphs();
    // The unit's data changed: 1 new data, 2 or 3 changed data.
    void New_Data_Flags(uint8_t flag);
    // The markers, by table index.
    void SetPlayMarker(int32_t pos);
    void SetRecordMarker(int32_t pos);
    void SetPlayMarkerToEnd() {}
    // Raises GenericEvent with the command and the value (the export window's block requests).
    void GenericCommand(DiskViewCommand command, int32_t value);
    // The Play item, public for the export window.
    void mnuPlay_Click();
    // Fills the volume list of a several-volume unit.
    void UpdateMarnoxDiskComboBox();
    // Closes the window, as Done does.
    void Done();

    // Where the selection starts and ends, in columns of the level it was made at.
    float SX = 0;
    float LX = 0;
    bool PreventScrollbarUpdate = false;
    // ENABLE_PRODUCTION_MENUS: Erase All and Erase Select are offered for mobile units.
    bool ProductionMenus = false;

    // The analysis and drawing, for the benchmark: the table read for each bar and the bars
    // drawn at the current level.
    void Analyze();
    void DrawBars();

    // What a test or the desktop checks look at.
    int32_t PlayMarkerBlock() const { return m_playMarkerBlock; }
    const vb::VbLine* PlayMarkerLine() const { return m_linePlay; }
    const vb::VbLine* RecordMarkerLine() const { return m_lineRecord; }
    vb::VbPictureBox* Bar(int row) const;
    vb::VbPictureBox* Container() const;
    vb::VbMenuItem& PopupMenu() { return m_menu; }
    std::string StatusText() const;
    bool Selecting() const { return m_selecting; }
    bool IsMobile() const;
    int BarCount() const;
    // The mouse as the bars and the container hear it (x in columns of the current level).
    void BarMouseDown(int16_t button, float x);
    void BarMouseMove(int16_t button, float x);
    void BarMouseUp(int16_t button, float x);
    // The buttons and boxes, as a click on them.
    void ZoomIn();
    void ZoomOut();
    void ClickRefresh();
    void ClickUpperCameras(bool ticked);
    void ScrollTo(int32_t value);
    void ChooseVolumeRow(int row);

    // Where a recorder's mini headers come from: the unit's disk map (the default), or the
    // open recorded file's block information.
    void SetMiniHeaders(const std::vector<uint8_t>* miniHeaders) { m_miniHeaders = miniHeaders; }
    // Save file: after GenericEvent (0, 0) the export window runs here when one is attached.
    std::function<void(frmDiskView&)> onSaveFile;

    // The window's name for its saved place.
    static constexpr const char* kName = "frmDiskView";

private:
    // frmDiskView.cpp: loading, layout, place, closing.
    void Form_Load();
    bool Form_QueryUnload();
    void PlaceWindow();
    // The steps of Form_Load.
    void ResetMenuAndLegend();
    void ShowProtectForVideoloss();
    void MoveUpOverVolumeRow(int twips);
    void LayOutBars(int rows, int barHeight, int pitch, bool mobile);
    // The bars' container, its top returned (0 when there is none).
    int LayOutContainer(int containerHeight);
    void LayOutButtons(int containerBottom);
    void MoveUp(const char* name, int index, int twips);
    void OnClick(const std::string& name, int index);
    void ShowControl(const char* name, bool visible, int index = -1);
    bool ControlVisible(const char* name, int index = -1) const;
    void SetCaption(const char* name, const std::string& text, int index = -1);
    void BuildMenu();

    // frmDiskView_Analysis.cpp: the table, the bars, the status line.
    void ReadTable();
    void ReadCamera(uint8_t camera);
    void DrawRecorderBar(vb::VbPictureBox& bar, int z);
    void DrawMobileBars(int z);
    void ShowStatus(float x);
    UnitTime FirstTime(int32_t index) const;
    UnitTime LastTime(int32_t index) const;

    // frmDiskView_Zoom.cpp: zoom, scroll bar, refresh prompt.
    void SetUpScrollBar();
    void OnScrollChange();
    void FollowZoomButtons();
    void AfterZoom();

    // frmDiskView_Selection.cpp: mouse, menu and markers.
    int32_t FirstEntryOfColumn(float column) const;
    void PlaceMarker(vb::VbLine* line, int32_t pos);
    void OpenMenu(float x);
    void AskAndSend(int which);
    void PlayCycle();
    void PlayEventCycle();
    bool EventBoundary(int32_t index) const;

    DiskViewEvents& m_events;
    const std::vector<uint8_t>* m_miniHeaders = nullptr;
    // The end of the last selection limited to N, so that the commands send the last entry
    // shown and not one more; -1 before the first selection of the window's life.
    int32_t m_selectionEndWithinN = -1;
    vb::VbMenuItem m_menu;
    // The table of the view and, for a recorder, its mini headers.
    std::vector<kelvadi::DiskBlockRecord> m_table;
    int32_t m_count = 0;
    uint8_t m_tableCamera = 0xFF;
    uint8_t m_lastDataFlag = 99;
    int32_t m_playMarkerBlock = 0;
    bool m_selecting = false;
    int32_t m_statusFirstBlock = 0;
    int32_t m_statusLastBlock = 0;
    bool m_ignoreNextVolumeClick = false;
    bool m_upperCameras = false;
    std::string m_status;
    vb::VbLine* m_linSelect1 = nullptr;
    vb::VbLine* m_linSelect2 = nullptr;
    vb::VbLine* m_lineRecord = nullptr;
    vb::VbLine* m_linePlay = nullptr;
};

} // namespace mor::readerctl
