#pragma once
// The control's disk analysis window and activity grid editor, and its handlers of their
// events: the window's commands become the control's generic commands and unit requests, its
// settings travel to the container, and the editor's grids go to the container or the motion
// search. Playback and the unit link reach the disk view through BrowseWindows.

#include "readerctl/browse/frmATMText.h"
#include "readerctl/browse/frmActGrid.h"
#include "readerctl/browse/frmDiskView.h"
#include "readerctl/browse/frmSaveFile.h"
#include "readerctl/core/ActivityGridHandOver.h"
#include "readerctl/core/BrowseWindows.h"
#include "readerctl/core/CommandRow.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace mor::readerctl {

class ControlContext;

// What the handlers need of the control beyond ControlContext, given by the facade.
struct DiskBrowseHooks {
    // The control's Custom entry.
    std::function<int32_t(int16_t command, int32_t param1, int32_t param2)> custom;
    // Stop_Play, and closing the open recorded file.
    std::function<void()> stopPlay;
    std::function<void()> closeRecordedFile;
    // The open recorded file's mini headers (its block information), for a file's disk view.
    std::function<const std::vector<uint8_t>*()> fileMiniHeaders;
    // What the export window asks of the unit link.
    SaveFileHooks saveFile;
    // Plays from a block and field as a chosen event search result does, to that very field
    // (the text log's lines).
    std::function<void(int32_t block, int32_t field, int32_t spare, int16_t camera)>
        positionPlayAtField;
    // The container's window: the activity grid editor is owned by it, so that it stays above
    // the control's cells.
    std::function<CWnd*()> containerWindow;
    // PlayCamera as the container puts it: the single view of that camera.
    std::function<void(uint8_t camera)> playCamera;
};

class DiskBrowse : public BrowseWindows,
                   private DiskViewEvents,
                   private ActGridEvents,
                   private AtmTextEvents,
                   private ActivityGridHandOver {
public:
    DiskBrowse(ControlContext& control, DiskBrowseHooks hooks);
    ~DiskBrowse() override;

    // BrowseWindows: the disk view as playback and the unit link keep it in step.
    bool HasDiskView() const override;
    void SetPlayMarker(int32_t block) override;
    void NewDataFlags(uint8_t flags) override;
    void SetRecordMarker(int32_t position) override;
    void ShowDiskView() override;
    void SetPlayMarkerToEnd() override;
    // BrowseWindows: the text log as playback and the unit link fill it.
    bool HasAtmTextLog() const override;
    void AddAtmText(const std::string& text, int16_t disk, int32_t block, uint8_t field,
                    uint32_t unitTime, uint8_t camera) override;
    void ClearAtmTextLog() override;

    // The handler of the disk view's PositionPlayPointer, for a play cycle that starts again.
    void PlayFromDiskViewEntry(int32_t entry) { PositionPlayPointer(entry); }
    // Closes the disk view (Done, the live mode and the disk-map request do).
    void UnloadDiskView();
    // The editor: made when missing, then Init (active zones) or the motion search's grids.
    void OpenActiveZones(int32_t cameras);
    void OpenMotionSearchGrids();
    // SendDataBlk 1: a camera's 32 grid bytes from the container; nothing without an editor.
    void SendDataBlk1(std::span<const uint8_t> bytes);

    // Custom 153: the text log, made when missing, restored and shown modeless.
    void ShowAtmTextLog();
    // Closes the text log (a tear-down, a database opened).
    void UnloadAtmTextLog();
    // The control's picture on the printer's page as the text log prints it: 3 inches high in
    // its proportions, half an inch from the top left, the printer's scale kept.
    static void PrintPictureForLog(vb::VbPictureBox& picture);

    // The rows 116, 140, 149, 151 and 153 of Custom.
    CommandRows Commands();

    // The windows, for tests and the desktop checks; null when there is none.
    frmDiskView* DiskViewWindow() const;
    frmActGrid* ActGridWindow() const;
    // The export window, made on first use; the unit link hands it the export's blocks and
    // images. Without one the link's blocks and images go nowhere.
    frmSaveFile& SaveFileWindow();
    ExportWindow& Export();
    frmATMText* AtmTextWindow() const;

private:
    // DiskViewEvents: the DiscView_ handlers.
    void PositionPlayPointer(int32_t& index) override;
    void GenericEvent(int32_t& value1, int32_t& value2) override;
    void LoadFormInfo(frmDiskView& window) override;
    void SaveFormInfo(frmDiskView& window) override;
    void Protect(int32_t& first, int32_t& last) override;
    void GetLogFile(uint32_t& firstTime, uint32_t& lastTime) override;
    void UnProtect(int32_t& first, int32_t& last) override;
    void EraseDisk() override;
    void EraseSelect(int32_t& first, int32_t& last) override;
    void ShowDiskSearch(uint32_t& startTime, uint32_t& endTime) override;

    // ActGridEvents: the fActGrid_ handlers.
    void ActCam(uint8_t& camera) override;
    void ReqActData(uint8_t& camera) override;
    void ActDone() override;
    void ActCancel() override;

    // AtmTextEvents: the ATMTextLog_ handlers.
    void PositionPlayPointer(int16_t& disk, int32_t& block, uint8_t& field,
                             uint8_t& camera) override;
    void Done() override;
    void PrintPicture(int16_t& currentY) override;
    void LoadFormInfo(frmATMText& window) override;
    void SaveFormInfo(frmATMText& window) override;

    // ActivityGridHandOver: the next decoded field for the editor.
    void TakeGridPicture(vb::VbPictureBox& picture) override;
    // The activity grid editor's window goes over the container's.
    void OwnActGrid();

    void AskForDiskMapAgain();
    int32_t Custom(int16_t command, int32_t param1 = 0, int32_t param2 = 0);
    // A window that is going is kept until its own call has returned.
    void DropActGrid();

    ControlContext& m_control;
    DiskBrowseHooks m_hooks;
    std::unique_ptr<frmDiskView> m_diskView;
    std::unique_ptr<frmActGrid> m_actGrid;
    std::unique_ptr<frmSaveFile> m_saveFile;
    // The export as the image handler sees it while no save window is open.
    class NoExport;
    std::unique_ptr<ExportWindow> m_noExport;
    std::unique_ptr<frmATMText> m_atmText;
    std::vector<std::unique_ptr<vb::VbForm>> m_retired;
};

} // namespace mor::readerctl
