/*
 * Copies a selected span of a unit's recording to disk and drives a small status window meanwhile.
 * Form_Load turns the disk view's selection into a half-open index range; cmdSave_Click gets a
 * name, checks the space and takes one of two paths, chosen by m_mobile. The recorder path is a
 * loop in which RequestBlock asks for a block and NewBlock appends it and asks for the next. The
 * mobile path starts playback, and NewImage counts what arrives. Both take data while m_state is
 * Saving, and an export that runs to its end passes through EndWith, after which a new one needs a
 * fresh load.
 */
#include "readerctl/browse/frmSaveFile.h"

#include "platform/vb/VbCommonDialog.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbProgressBar.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/browse/frmDiskView.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "readerctl/unitlink/ClipRecorder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace mor::readerctl {

namespace {

constexpr double kBytesPerMegabyte = 1'048'576;
// The limits are counted in blocks of 2 MB: 1023 blocks make 2046 MB, the last whole block below
// 2048 MB, and 2047 blocks make 4094 MB, the last below 4096 MB.
constexpr int32_t kFatBlocks = 1023;
constexpr int32_t kFat32Blocks = 2047;
constexpr int kSaveDialogFlags = 6; // ask before overwriting, no read-only box
constexpr int kDialogCancelled = 32755;
constexpr const char* kStreamTable = "RecordStream";
constexpr COLORREF kStatusBackColour = RGB(0x80, 0x80, 0xFF);

// A block counts as 2 MB, so 40 blocks give "80". The 64-bit argument lets callers subtract two
// int32_t indexes and double the result without overflow.
std::string Megabytes(int64_t blocks) {
    return std::to_string(blocks * 2);
}

} // namespace

// Caption numbers such as 6280 are text numbers, resolved through textLookup. The control names
// are the keys that PictureBox, ProgressBar, ShowNamed and the click handler look up, so renaming
// one here means renaming it there too. Label1 is a picture box, and its text is a label added to
// it in Form_Load.
const vb::VbFormTemplate frmSaveFile::kTemplate{
    .name = "frmSaveFile",
    .captionText = 6280,
    .width = 4800,
    .height = 2040,
    .border = vb::VbBorderStyle::FixedDialog,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls = {
        vb::VbPictureLine("Label1", {120, 120, 4440, 495}), // the status: bordered, bold, blue
        vb::VbProgressBarLine("ProgressBar1", {120, 720, 4440, 330}),
        vb::VbButtonLine("cmdSave", {840, 1200, 1410, 375}, 6281),
        vb::VbButtonLine("cmdCancel", {2550, 1200, 1410, 375}, 6002),
    }};

frmSaveFile::frmSaveFile(ControlContext& control, SaveFileHooks hooks)
    : vb::VbForm(kTemplate), m_control(control), m_hooks(std::move(hooks)),
      m_volume(std::make_unique<SystemVolume>()) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onUnload = [this] { Form_Unload(); };
    onControlClick = [this](const std::string& name, int) {
        if (name == "cmdSave") {
            cmdSave_Click();
        } else if (name == "cmdCancel") {
            cmdCancel_Click();
        }
    };
}

frmSaveFile::~frmSaveFile() {
    // A window that goes with the library leaves no file open and no export running; the disk
    // view may be going too, so it hears nothing.
    onUnload = nullptr;
    m_view = nullptr;
    CloseBlockFile();
    CloseDatabase();
}

// A null volume is ignored, so m_volume keeps the one made in the constructor and the save code
// can use it without a check.
void frmSaveFile::SetVolume(std::unique_ptr<ClipVolume> volume) {
    if (volume) {
        m_volume = std::move(volume);
    }
}

bool frmSaveFile::IsMobile() const {
    return CurrentSource().unitKind == kMobileUnitKind;
}

// The map count and the table size may differ; the smaller one wins and a negative count becomes
// 0, so an index below the result is valid in the table.
int32_t frmSaveFile::BlockCount() const {
    const SharedTables& tables = Tables();
    return int32_t(
        std::min<int64_t>(std::max(tables.DiskMapCount, 0), int64_t(tables.DiskBlockTable.size())));
}

// Turns a position in the disk table into the block number the unit is asked for. The selection
// and the progress work on positions, and this is where the two meet; a position outside the table
// gives 0.
int32_t frmSaveFile::BlockNumberOf(int32_t index) const {
    const std::vector<DiskBlockEntry>& table = Tables().DiskBlockTable;
    return index >= 0 && size_t(index) < table.size() ? int32_t(table[size_t(index)].blockNumber)
                                                      : 0;
}

bool frmSaveFile::Open(frmDiskView& view) {
    // Closing the old load runs Form_Unload, which clears m_view. The new view is therefore stored
    // after this step and before Load, because Form_Load reads the selection from it.
    if (Loaded()) {
        Unload();
    }
    m_view = &view;
    return Load();
}

void frmSaveFile::ShowModalOver(frmDiskView& view) {
    if (Open(view)) {
        ShowModal(&view);
    }
}

// --- Opening and closing ---

void frmSaveFile::ReadSelection() {
    const DiskViewState& state = DiskView();
    const int z = state.ZoomLevel;
    // Maps a column of the view to a table index. At zoom 0 columns count from the table's start:
    // with 4 blocks per column, position 10.7 is column 10 and index 40. At zoom 1 they count from
    // the window's first block: 200 with 2 blocks per column and position 5.9 gives 210. At zoom 2
    // a column is one block. Another zoom gives 0 for both ends, which is an empty selection.
    const auto indexOf = [&](float position) -> int64_t {
        const int64_t column = int64_t(std::floor(position));
        switch (z) {
        case 0:
            return column * state.BlocksPerColumn[0];
        case 1:
            return state.WindowFirstBlock[1] + column * state.BlocksPerColumn[1];
        case 2:
            return state.WindowFirstBlock[2] + column;
        default:
            return 0;
        }
    };
    const int64_t count = BlockCount();
    int64_t b = m_view ? indexOf(m_view->SX) : 0;
    int64_t c = m_view ? indexOf(m_view->LX) : 0;
    // The start may reach the last block at most, while the end is exclusive and may equal the
    // count. With 100 blocks, indexes 40 and 80 select 40 to 79; 120 and 130 become 99 and 100,
    // which leaves the last block.
    b = std::min(b, count - 1);
    c = std::min(c, count);
    // A negative start collapses to -1, which the test below takes as nothing to save. The end
    // stays within int32_t before it is narrowed.
    m_first = int32_t(std::clamp<int64_t>(b, -1, INT32_MAX));
    m_end = int32_t(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
    // An empty table, or a selection that ends where it starts, has nothing to save.
    m_nothingToSave = count <= 0 || m_first < 0 || m_end <= m_first;
}

void frmSaveFile::ShowSelectedSize() {
    m_selectedMegabytes = double(int64_t(m_end) - m_first) * 2;
    SetStatus(GetResText(TextId::SelectedFilesize) + ": " + Megabytes(int64_t(m_end) - m_first) +
              " MB");
}

void frmSaveFile::Form_Load() {
    m_state = SaveState::Idle;
    m_cancelled = false;
    m_fileName.clear();
    m_blocksWritten = 0;
    // Kept for the whole load, so that the dialog, the export, its ending and the unload all
    // follow the same path even if the current source changes in between.
    m_mobile = IsMobile();
    if (vb::VbPictureBox* status = PictureBox("Label1")) {
        CRect area;
        status->GetClientRect(&area);
        status->SetBackColor(kStatusBackColour);
        status->AddShape({.width = area.Width(), .height = area.Height()});
        // The pointer leads into the picture box's own label, so Form_Unload clears it before the
        // controls can go. The label sits 4 in from each edge, hence the 8 taken off width and
        // height.
        m_status = &status->AddLabel({.left = 4,
                                      .top = 4,
                                      .width = area.Width() - 8,
                                      .height = area.Height() - 8,
                                      .caption = "",
                                      .bold = true,
                                      .opaque = true,
                                      .backColor = kStatusBackColour});
    }
    ReadSelection();
    ShowNamed("ProgressBar1", false);
    if (m_nothingToSave) {
        // Both ends at 0 make an empty range, and without the Save button the operator can just
        // close the window.
        m_first = m_end = 0;
        m_selectedMegabytes = 0;
        SetStatus("Nothing to save: the selection holds no recorded blocks.");
        ShowNamed("cmdSave", false);
        return;
    }
    SetProgress(m_first, m_end, m_first);
    m_current = m_first;
    ShowSelectedSize();
    // A mobile export measures progress in percent, so this replaces the block range set above.
    // The counters start afresh here because the same form object may be loaded more than once.
    if (m_mobile) {
        SetProgress(0, 100, 0);
        m_blocksSeen = 0;
        m_imagesStored = 0;
        m_lastBlock.reset();
    }
}

void frmSaveFile::Form_Unload() {
    m_status = nullptr;
    // Cancel keeps what was saved; no block that may never come is waited for.
    CloseBlockFile();
    // The database is closed before playback stops, so an image that still arrives finds
    // m_database empty and NewImage turns it away. ShowFields 1 undoes the 0 that StartDatabase
    // sent.
    if (m_mobile && m_view) {
        CloseDatabase();
        m_view->GenericCommand(DiskViewCommand::StopPlay, 0);
        m_view->GenericCommand(DiskViewCommand::ShowFields, 1);
    }
    m_view = nullptr;
}

// --- The buttons ---

std::string frmSaveFile::ChooseFileName() {
    vb::VbCommonDialog dialog;
    dialog.DialogTitle = GetResText(TextId::ChooseFilename);
    dialog.Flags = kSaveDialogFlags;
    dialog.CancelError = true;
    if (m_mobile) {
        dialog.FileName = "RQ900001.rqb";
        dialog.InitDir = m_control.Settings().Registry.EventFilePath;
        dialog.Filter = GetResText(TextId::Rq9ImageSequences) + " (*.rqb)|*.rqb";
        dialog.DefaultExt = "rqb";
    } else {
        dialog.FileName = "WAV00001.60d";
        // The folder StartBlockFile stored at the last recorder export. If it cannot be read, the
        // dialog gets an empty start folder rather than an error.
        const com::DispResult<std::string> folder =
            m_control.StoredProperty("FileSaveFolder").ToString();
        dialog.InitDir = folder.ok() ? folder.value() : std::string();
        dialog.Filter = GetResText(TextId::WaveletImageSequences) + " (*.60D)|*.60D";
        dialog.DefaultExt = "60D";
    }
    // CancelError makes a cancelled dialog come back as kDialogCancelled, so a plain cancel stays
    // silent while another error is reported. Both give an empty name, on which cmdSave_Click
    // stops and leaves the window Idle.
    const int error = dialog.ShowSave();
    if (error == kDialogCancelled) {
        return "";
    }
    if (error != 0) {
        win::ReportWarning("the save dialog failed with error " + std::to_string(error));
        return "";
    }
    return dialog.FileName;
}

void frmSaveFile::cmdSave_Click() {
    if (m_state != SaveState::Idle || m_nothingToSave) {
        return;
    }
    const std::string fileName = ChooseFileName();
    if (fileName.empty()) {
        return;
    }
    m_fileName = fileName;
    if (!m_mobile) {
        ApplyFileSystemLimit();
    }
    // Tested after ApplyFileSystemLimit, so a shortened selection is measured at its new size.
    // Free bytes are turned into megabytes first: 83886080 bytes are 80 MB, and that is just
    // enough for a selection of 40 blocks.
    if (m_volume->FreeSpaceAvailable(m_fileName) / kBytesPerMegabyte < m_selectedMegabytes) {
        vb::MsgBox(GetResText(TextId::NotEnoughDiskSpace), vb::vbExclamation,
                   GetResText(TextId::Message));
        Unload();
        return;
    }
    if (m_mobile) {
        StartDatabase();
    } else {
        StartBlockFile();
    }
}

void frmSaveFile::ApplyFileSystemLimit() {
    // Takes the part before the first colon, so "D:\a.60d" asks about "D". A name without a colon
    // is passed whole, as find then returns npos.
    const std::string fileSystem =
        m_volume->FileSystemOf(m_fileName.substr(0, m_fileName.find(':')));
    int32_t limit = 0;
    int text = 0;
    if (fileSystem == "FAT" && m_selectedMegabytes >= 2048) {
        limit = kFatBlocks;
        text = 6402;
    } else if (fileSystem == "FAT32" && m_selectedMegabytes >= 4096) {
        limit = kFat32Blocks;
        text = 6403;
    }
    if (limit == 0) {
        return;
    }
    vb::MsgBox(GetResText(text), vb::vbOKOnly, "");
    // Reached from 1024 blocks on FAT or 2048 on FAT32, so the new end lies before the old one and
    // the range stays inside the table. The start is kept and the tail is dropped: a FAT export
    // from index 40 ends at 1063.
    m_end = m_first + limit;
    SetProgress(m_first, m_end, m_current);
    ShowSelectedSize();
}

void frmSaveFile::StartBlockFile() {
    m_control.SetStoredProperty("FileSaveFolder",
                                com::Variant::String(PathPart(m_fileName, kPathFolder)));
    ShowNamed("cmdSave", false);
    ShowNamed("Label1", true);
    ShowNamed("ProgressBar1", true);
    SetStatus(GetResText(TextId::BytesUploaded) + ": 0MB");
    m_cancelled = false;
    m_blocksWritten = 0;
    // Set before the file is made, so a failure below ends through EndWith like a failure during
    // the transfer, with the window Finished and its button turned into OK.
    m_state = SaveState::Saving;
    const Result<std::filesystem::path> native = win::ToNativePath(m_fileName);
    Result<std::unique_ptr<win::ReplacingFile>> file =
        native ? win::ReplacingFile::Create(native.value())
               : Result<std::unique_ptr<win::ReplacingFile>>(native.error());
    if (!file) {
        win::ReportWarning("export to " + m_fileName + ": " + file.error().message);
        EndWith(GetResText(TextId::ErrorOccurred));
        return;
    }
    m_file = std::move(file.value());
    // NewBlock drops data unless the state is Saving and m_file is set, and it counts from
    // m_current. All three must be in place before the first request goes out.
    m_current = m_first;
    RequestBlock(m_current);
}

void frmSaveFile::StartDatabase() {
    std::unique_ptr<MobileUnitDatabase> database =
        m_hooks.makeDatabase ? m_hooks.makeDatabase() : std::make_unique<clsrqdbaccess>();
    if (!database) {
        return;
    }
    // The dialog names the file in the system's form, which the database maps to this
    // machine's path itself (a native path handed on as text would be mapped twice).
    const std::string path = win::ToNativePath(m_fileName) ? m_fileName : std::string();
    if (path.empty() || database->CreateNewDatabase(path) != 0) {
        vb::MsgBox(GetResText(TextId::ProblemCreating) + ": " + m_fileName, vb::vbExclamation,
                   GetResText(TextId::Message));
        return;
    }
    if (database->OpenDatabase(path, kStreamTable, false) != 0) {
        vb::MsgBox(GetResText(TextId::ProblemOpening) + ": " + m_fileName, vb::vbExclamation,
                   GetResText(TextId::Message));
        return;
    }
    if (database->AddCameraTitles(m_hooks.cameraTitleBytes ? m_hooks.cameraTitleBytes()
                                                           : std::vector<uint8_t>{}) != 0) {
        // The images still go in; played back they show no camera titles.
        win::ReportWarning("export to " + m_fileName + ": the camera titles could not be stored");
    }
    database->AddCallInfo(m_hooks.callBadge ? m_hooks.callBadge() : std::string());
    // Handed over once the database is created and open, so ExportDatabase gives null until then.
    // The failures above return with the state still Idle and the Save button showing, and the
    // operator can try another name.
    m_database = std::move(database);
    ShowNamed("cmdSave", false);
    ShowNamed("Label1", true);
    ShowNamed("ProgressBar1", true);
    SetStatus(GetResText(TextId::ImagesUploaded) + ": 0");
    m_cancelled = false;
    m_state = SaveState::Saving;
    // Playing comes last: the state, the counters and the database must be ready, since NewImage
    // answers 0 to images that come before that.
    if (m_view) {
        m_view->GenericCommand(DiskViewCommand::ShowFields, 0);
        m_view->GenericCommand(DiskViewCommand::LayoutForty, 0);
        m_view->mnuPlay_Click();
    }
}

void frmSaveFile::cmdCancel_Click() {
    if (m_state == SaveState::Saving) {
        // The flag and the closed file come before the message, because a message box keeps
        // handling window messages and a block may arrive while it is up; NewBlock then writes
        // nothing. In the Idle or Finished state the button just closes the window.
        m_cancelled = true;
        CloseBlockFile();
        vb::MsgBox(GetResText(TextId::UploadedDataWillBeSaved), vb::vbOKOnly,
                   GetResText(TextId::Message));
    }
    Unload();
}

// --- What the unit link hands over ---

void frmSaveFile::RequestBlock(int32_t index) {
    // One block is outstanding at a time: the next request is made from NewBlock after the last
    // answer was written. Without a view nothing is asked, and the export waits until it is
    // cancelled or the link ends.
    if (m_view) {
        m_view->GenericCommand(DiskViewCommand::ReadBlock, BlockNumberOf(index));
    }
}

void frmSaveFile::NewBlock(std::span<const uint8_t> data) {
    if (m_state != SaveState::Saving || !m_file || m_cancelled) {
        // After Cancel, an error or the last block nothing more is written.
        CloseBlockFile();
        return;
    }
    // Blocks are joined with nothing between them, so one of another length would shift all that
    // follow. The export ends here, and CloseBlockFile keeps the whole blocks already written.
    if (data.size() != kRecorderBlockBytes) {
        win::ReportWarning("export to " + m_fileName + ": the unit sent a block of " +
                           std::to_string(data.size()) + " bytes instead of " +
                           std::to_string(kRecorderBlockBytes));
        CloseBlockFile();
        EndWith(GetResText(TextId::ErrorOccurred));
        return;
    }
    const Result<void> written =
        m_file->Append(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!written) {
        win::ReportWarning("export to " + m_fileName + ": " + written.error().message);
        CloseBlockFile();
        EndWith(GetResText(TextId::ErrorOccurred));
        return;
    }
    ++m_blocksWritten;
    // The block just written is included: with a span of 40 to 80 and m_current at 42, three
    // blocks are in, shown as 6MB of 80MB.
    SetStatus(GetResText(TextId::BytesUploaded) + ": " +
              Megabytes(int64_t(m_current) - m_first + 1) + "MB of " +
              Megabytes(int64_t(m_end) - m_first) + "MB");
    // The end is exclusive, so index 79 is the last of a span ending at 80. The file is committed
    // before the closing text is chosen, since a failed commit needs the other text.
    if (m_current >= m_end - 1) {
        EndWith(GetResText(CloseBlockFile() ? 6276 : 6273));
        return;
    }
    ++m_current;
    SetProgress(m_first, m_end, m_current);
    RequestBlock(m_current);
}

int32_t frmSaveFile::NewImage(int32_t block) {
    if (m_state != SaveState::Saving || !m_database) {
        return 0;
    }
    // Images of one block arrive in a row, and the count rises when the number changes. The values
    // kExportEnds and kSpanPlayed come in through the same parameter and return before m_lastBlock
    // is set, so they differ from it and reach the end test.
    if (block != m_lastBlock) { // the first image always starts a block
        const int32_t count = m_blocksSeen++;
        const int64_t span = int64_t(m_end) - m_first;
        if (count >= span || block == kExportEnds || block == kSpanPlayed) {
            // With a span of 40 the 41st block met ends the export. The database is closed and the
            // state set to Finished before StopPlay, so images still under way are refused.
            CloseDatabase();
            EndWith(GetResText(block == kExportEnds ? TextId::MaximumFileSizeReached
                                                    : TextId::FileSavedSuccessfully));
            if (m_view) {
                m_view->GenericCommand(DiskViewCommand::StopPlay, 0);
            }
            return 0;
        }
        // Uses the blocks finished before this one: the 11th of 40 shows 10 * 100 / 40 = 25. The
        // span is above 0 here, because Save does nothing on an empty selection.
        const int64_t percent = int64_t(count) * 100 / span;
        if (percent <= 100) {
            SetProgress(0, 100, int(percent));
        }
    }
    ++m_imagesStored;
    SetStatus(GetResText(TextId::ImagesUploaded) + ": " + std::to_string(m_imagesStored));
    m_lastBlock = block;
    return 1;
}

// --- Ending ---

void frmSaveFile::LinkEnded() {
    if (m_state != SaveState::Saving) {
        return;
    }
    const std::string ended = "The link to the unit ended: ";
    if (m_mobile) {
        CloseDatabase();
        EndWith(ended + std::to_string(m_imagesStored) + " images saved");
        return;
    }
    // Closed first, so the text can tell whether the data was kept. The amount comes from
    // m_blocksWritten, as m_current already names the block that was asked for but has not come.
    const bool kept = CloseBlockFile();
    EndWith(kept ? ended + Megabytes(m_blocksWritten) + "MB of " +
                       Megabytes(int64_t(m_end) - m_first) + "MB saved"
                 : GetResText(TextId::ErrorOccurred));
}

bool frmSaveFile::CloseBlockFile() {
    if (!m_file) {
        return true;
    }
    // Taking the pointer out first makes a second call harmless: it finds no file and returns
    // true. Cancel, unload and late blocks all call this without checking whether another path was
    // there before. A failed commit is thus reported once, to the caller that closed the file.
    std::unique_ptr<win::ReplacingFile> file = std::move(m_file);
    if (m_blocksWritten == 0 || file->Size() == 0) {
        file->Discard(); // an old file of the name stays
        return true;
    }
    if (const Result<void> committed = file->Commit(); !committed) {
        win::ReportWarning("export to " + m_fileName + ": " + committed.error().message);
        return false;
    }
    return true;
}

void frmSaveFile::CloseDatabase() {
    if (m_database) {
        std::unique_ptr<MobileUnitDatabase> database = std::move(m_database);
        database->CloseDatabase();
    }
}

// The common end of both paths, for success and failure alike. Callers close their file or
// database first; this fills and hides the bar, turns Cancel into OK and sets Finished, after
// which Save, NewBlock and NewImage do nothing more.
void frmSaveFile::EndWith(const std::string& text) {
    if (m_mobile) {
        SetProgress(0, 100, 100);
    } else {
        m_current = m_end;
        SetProgress(m_first, m_end, m_end);
    }
    SetStatus(text);
    ShowNamed("ProgressBar1", false);
    ShowNamed("Label1", true);
    if (CWnd* cancel = Control("cmdCancel")) {
        cancel->SetWindowText(GetResText(TextId::OK));
    }
    m_state = SaveState::Finished;
}

// --- The controls ---

void frmSaveFile::SetStatus(const std::string& text) {
    if (m_status) {
        m_status->caption = text;
        if (vb::VbPictureBox* status = PictureBox("Label1")) {
            status->Refresh();
        }
    }
}

void frmSaveFile::SetProgress(int min, int max, int value) {
    vb::VbProgressBar* bar = ProgressBar("ProgressBar1");
    if (!bar || max <= min) {
        return;
    }
    // Widen first, so that each step is valid whatever the old range was.
    bar->SetMin(std::min(min, bar->Min()));
    bar->SetMax(std::max(max, bar->Max()));
    bar->SetValue(std::clamp(value, min, max));
    bar->SetMin(min);
    bar->SetMax(max);
}

void frmSaveFile::ShowNamed(const char* name, bool visible) {
    if (CWnd* control = Control(name)) {
        control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
}

std::string frmSaveFile::StatusText() const {
    return m_status ? m_status->caption : std::string();
}

std::string frmSaveFile::CancelCaption() const {
    CWnd* cancel = Control("cmdCancel");
    return cancel ? cancel->GetWindowText() : std::string();
}

bool frmSaveFile::SaveButtonVisible() const {
    CWnd* save = Control("cmdSave");
    // Reads the control's own style bit. IsWindowVisible would also ask the parent and say no for
    // a form that is loaded but not shown.
    return save && (save->GetStyle() & WS_VISIBLE) != 0;
}

bool frmSaveFile::ProgressVisible() const {
    CWnd* bar = Control("ProgressBar1");
    return bar && (bar->GetStyle() & WS_VISIBLE) != 0;
}

int frmSaveFile::ProgressMin() const {
    vb::VbProgressBar* bar = ProgressBar("ProgressBar1");
    return bar ? bar->Min() : 0;
}

int frmSaveFile::ProgressMax() const {
    vb::VbProgressBar* bar = ProgressBar("ProgressBar1");
    return bar ? bar->Max() : 0;
}

int frmSaveFile::ProgressValue() const {
    vb::VbProgressBar* bar = ProgressBar("ProgressBar1");
    return bar ? bar->Value() : 0;
}

} // namespace mor::readerctl
