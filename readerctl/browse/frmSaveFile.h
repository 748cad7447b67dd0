#pragma once
// The export window "Save an Image Sequence": saves the span the operator selected in the disk
// view of a connected unit into a file on the PC. A recorder's blocks are asked for one at a
// time and appended whole to a ".60D" file; a mobile unit plays the span and its images go into
// a new ".rqb" recording database. The unit link hands the blocks and images back through the
// export interface (NewBlock, NewImage).
//
// A ".60D" file is written under a temporary name beside its name and takes that name when it
// closes with at least one whole block, so an old file of the name stays until the new one
// holds something; a block of the wrong length or a failed write ends the export with the
// blocks before it kept. Cancel, closing the window and the link's end close the file at once.

#include "platform/vb/VbForm.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ExportWindow.h"
#include "readerctl/core/OwnedState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::vb {
struct VbLabel;
}
namespace mor::win {
class ReplacingFile;
}

namespace mor::readerctl {

class ClipVolume;
class ControlContext;
class frmDiskView;

// What the window needs of the control beyond ControlContext.
struct SaveFileHooks {
    // The camera titles the unit last sent, and the badge the container gave for the call.
    std::function<std::vector<uint8_t>()> cameraTitleBytes;
    std::function<std::string()> callBadge;
    // A new export database; the mobile unit's recording database class when not given.
    std::function<std::unique_ptr<MobileUnitDatabase>()> makeDatabase;
};

class frmSaveFile : public vb::VbForm, public ExportWindow {
public:
    static const vb::VbFormTemplate kTemplate;

    enum class SaveState { Idle = 0, Saving = 1, Finished = 2 };

    frmSaveFile(ControlContext& control, SaveFileHooks hooks = {});
    ~frmSaveFile() override;

    // The volume queries (file system, free space); the system's until a test gives its own.
    void SetVolume(std::unique_ptr<ClipVolume> volume);

    // Loads the window (hidden) for the disk view's current selection.
    bool Open(frmDiskView& view);
    // Open, then shown modal over the disk view until it closes.
    void ShowModalOver(frmDiskView& view);

    // The buttons, as a click on them.
    void cmdSave_Click();
    void cmdCancel_Click();

    // ExportWindow: what the unit link hands over.
    MobileUnitDatabase* ExportDatabase() override { return m_database.get(); }
    int32_t NewImage(int32_t block) override;
    void NewBlock(std::span<const uint8_t> data) override;
    // A download the link's end cut short keeps what it saved and says how much.
    void LinkEnded() override;

    // What a test or the desktop checks look at.
    SaveState State() const { return m_state; }
    std::string StatusText() const;
    std::string CancelCaption() const;
    bool SaveButtonVisible() const;
    bool ProgressVisible() const;
    int ProgressMin() const;
    int ProgressMax() const;
    int ProgressValue() const;
    double SelectedMegabytes() const { return m_selectedMegabytes; }
    bool FileOpen() const { return m_file != nullptr; }
    const std::string& FileName() const { return m_fileName; }

private:
    bool IsMobile() const;
    int32_t BlockCount() const;
    int32_t BlockNumberOf(int32_t index) const;
    void Form_Load();
    void Form_Unload();
    // The selection's first and end index from the view's columns and zoom state.
    void ReadSelection();
    void ShowSelectedSize();
    // The save dialog's file name; empty when cancelled or none was given.
    std::string ChooseFileName();
    // The FAT and FAT32 size limits shorten the selection, after their message.
    void ApplyFileSystemLimit();
    void StartBlockFile();
    void StartDatabase();
    void RequestBlock(int32_t index);
    // Commits a file with whole blocks, discards one without; false when the commit failed.
    bool CloseBlockFile();
    void CloseDatabase();
    void EndWith(const std::string& text);
    void SetStatus(const std::string& text);
    void SetProgress(int min, int max, int value);
    void ShowNamed(const char* name, bool visible);

    ControlContext& m_control;
    SaveFileHooks m_hooks;
    std::unique_ptr<ClipVolume> m_volume;
    frmDiskView* m_view = nullptr;
    // The status text on its picture, while the window is loaded.
    vb::VbLabel* m_status = nullptr;
    std::string m_fileName;
    std::unique_ptr<win::ReplacingFile> m_file;
    std::unique_ptr<MobileUnitDatabase> m_database;
    bool m_cancelled = false;
    SaveState m_state = SaveState::Idle;
    double m_selectedMegabytes = 0;
    bool m_nothingToSave = false;
    // The ".60D" transfer: the first index, one past the last, the index being asked for, and
    // the whole blocks written.
    int32_t m_first = 0;
    int32_t m_end = 0;
    int32_t m_current = 0;
    int32_t m_blocksWritten = 0;
    // The ".rqb" export: distinct blocks met, images accepted, the block of the last image (none
    // before the first, so that a span starting at block 0 counts that block too).
    int32_t m_blocksSeen = 0;
    int32_t m_imagesStored = 0;
    std::optional<int32_t> m_lastBlock;
    bool m_mobile = false;
};

} // namespace mor::readerctl
