/*
 * Records a unit's images into a database file, driven either by methods or by the numbered
 * commands. Both ways create and open the file through CreateAndOpen and place it in the member
 * shared with playback. RecordImage then adds images while m_recordFileOpen is set and
 * m_recordingPaused is not, and ends recording at the image limit or when the database refuses an
 * image. While a file is open for recording, the shared member must not be dropped as a playback
 * source.
 */
#include "readerctl/database/RecordFile.h"

#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UserTexts.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace mor::readerctl {

namespace {

void Warn(TextId textId, const std::string& after = {}) {
    vb::MsgBox(GetResText(textId) + after, vb::vbExclamation, GetResText(TextId::Message));
}

// The low byte goes first: the unit 0x20AC is stored as 0xAC, 0x20.
std::vector<uint8_t> Utf16LeBytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

// The container names the file in its Windows form ("c:\data\a.rdb"); empty when the name
// cannot be mapped.
std::string NativeName(const std::string& name) {
    const Result<std::filesystem::path> native = win::ToNativePath(name);
    return native ? native.value().string() : std::string();
}

// A name that cannot be mapped counts as not existing; CreateAndOpen refuses it afterwards. The
// error_code overload keeps a file system error from throwing.
bool FileExists(const std::string& name) {
    const std::string native = NativeName(name);
    std::error_code error;
    return !native.empty() && std::filesystem::exists(native, error);
}

// Compares the files themselves and not the spelling, so two paths to one file match. An error,
// such as a missing file, gives false.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace

RecordFile::RecordFile(ControlContext& control, std::unique_ptr<clsDBAccess>& dbcls)
    : m_control(control), m_dbcls(dbcls) {}

std::unique_ptr<clsDBAccess> RecordFile::NewDatabase() {
    return MakeDatabase ? MakeDatabase() : std::make_unique<clsDBAccess>();
}

void RecordFile::DropDatabase() {
    if (m_dbcls) {
        (void)m_dbcls->CloseDatabase();
        m_dbcls.reset();
    }
}

// Returns the open database, or null with `reached` telling how far it got: None when the name or
// the creation failed, Created when only the open did. The caller puts the result into m_dbcls.
std::unique_ptr<clsDBAccess> RecordFile::CreateAndOpen(const std::string& windowsName,
                                                       OpenStep& reached) {
    reached = OpenStep::None;
    const std::string name = NativeName(windowsName);
    if (name.empty()) {
        return nullptr;
    }
    // The file held now can only be replaced once it is closed.
    if (m_dbcls && m_dbcls->IsOpen() && SameFile(m_dbcls->FileName(), name)) {
        // This drop cannot be undone: if the creation then fails, the database held before is
        // gone. Callers have to look at m_dbcls again after a null result.
        DropDatabase();
    }
    // The file goes by the container's name, so that a refusal names it as the container did.
    std::unique_ptr<clsDBAccess> db = NewDatabase();
    if (db->CreateNewDatabase(windowsName) != 0) {
        return nullptr;
    }
    reached = OpenStep::Created;
    uint8_t videoFormat = 0;
    if (db->OpenDatabase(windowsName, "RecordStream", videoFormat, false) != 0) {
        return nullptr;
    }
    reached = OpenStep::Opened;
    return db;
}

int32_t RecordFile::Open_Record_File(const std::string& filename, bool overwriteIfExists) {
    // RecordImage reads this when an image is refused, to choose between pausing and closing.
    m_recordFileByMethod = true;
    // The name and an existing file are checked before the open recording is touched.
    if (!HasExtension(filename, ".rdb")) {
        return 1;
    }
    // Returns 2 only for an existing file that may not be replaced; a wrong extension and a failed
    // creation both give 1.
    if (FileExists(filename) && !overwriteIfExists) {
        return 2;
    }
    OpenStep reached = OpenStep::None;
    std::unique_ptr<clsDBAccess> db = CreateAndOpen(filename, reached);
    if (!db) {
        // A recording that was open before and could stay open does.
        if (!m_dbcls || !m_dbcls->IsOpen()) {
            // Reached when nothing was open or when CreateAndOpen had to close the same file. A
            // recording into another file keeps its name and flags and goes on.
            m_recordFileOpen = false;
            m_recordFileName.clear();
        }
        return 1;
    }
    // The old database goes only now that the new one is open.
    DropDatabase();
    m_dbcls = std::move(db);
    m_recordFileName = filename;
    m_recordFileOpen = true;
    // The file is open but takes no images until Start_Recording, or command 3, ends the pause.
    m_recordingPaused = true;
    return 0;
}

// Called when recording starts, by Start_Recording and by command 1, but not when command 3 ends a
// pause.
void RecordFile::RequestCameraTitles() {
    m_control.UnitLink().Requests().Set(RequestFlag::CameraTitles102);
}

int32_t RecordFile::Start_Recording(int32_t numberOfImages) {
    if (!m_recordFileOpen) {
        return 1;
    }
    // A limit of 0 means none. With 3, RecordImage stops after the image that brings the count to
    // 3.
    m_recordImageLimit = numberOfImages;
    RequestCameraTitles();
    m_recordingPaused = false;
    return 0;
}

int32_t RecordFile::Stop_Recording() {
    // The event must come before the reset below, since it carries the count. The file stays open,
    // so Start_Recording can go on with it.
    m_control.Raise().RecordingStopped(m_recordedImageCount);
    m_recordingPaused = true;
    m_recordedImageCount = 0;
    return 0;
}

// Unlike CloseByCommand, this raises no event and ignores an error from the close.
int32_t RecordFile::Close_Record_File() {
    m_recordFileOpen = false;
    m_recordingPaused = false;
    DropDatabase();
    return 0;
}

void RecordFile::CloseByCommand() {
    m_control.Raise().GenericStringCommand(ContainerText::RecordingClosed, "");
    m_recordFileOpen = false;
    m_recordingPaused = false;
    if (!m_dbcls) {
        return;
    }
    // The result is taken before the object is destroyed, so its error can still be reported.
    auto closed = m_dbcls->CloseDatabase();
    m_dbcls.reset();
    if (!closed.ok()) {
        // The container was told of the end at the top, so true keeps it from being told twice.
        CommandFailed("closing: " + closed.error().message, true);
    }
}

void RecordFile::CommandFailed(const std::string& why, bool closeTold) {
    // Written first, because the file name it quotes is cleared below.
    win::ReportWarning("record file '" + m_recordFileName + "': " + why + "; recording ended");
    m_dbcls.reset();
    m_recordFileOpen = false;
    m_recordFileName.clear();
    // The container learns that recording ended, as from a close.
    if (!closeTold) {
        m_control.Raise().GenericStringCommand(ContainerText::RecordingClosed, "");
    }
}

void RecordFile::RecordDatabaseCommand(int32_t command, const std::string& text) {
    switch (command) {
    case 0:
        // The name is stored unchecked; command 1 tests its extension when it opens the file.
        m_recordFileName = text;
        return;
    case 1: {
        // A second start while a file is open is ignored, without a message.
        if (m_recordFileOpen) {
            return;
        }
        if (!HasExtension(m_recordFileName, ".rdb")) {
            Warn(TextId::NoValidRecordingName);
            return;
        }
        OpenStep reached = OpenStep::None;
        std::unique_ptr<clsDBAccess> db = CreateAndOpen(m_recordFileName, reached);
        if (!db) {
            // `reached` picks the message: None means that creating failed, Created that the new
            // file would not open.
            Warn(reached == OpenStep::None ? TextId::ProblemCreatingColon
                                           : TextId::ProblemOpeningColon,
                 m_recordFileName);
            return;
        }
        DropDatabase();
        m_dbcls = std::move(db);
        m_recordFileOpen = true;
        // Recording by command runs at once, while Open_Record_File leaves it paused.
        m_recordingPaused = false;
        RequestCameraTitles();
        m_control.Raise().GenericStringCommand(ContainerText::RecordingRunning, "");
        return;
    }
    case 2:
        CloseByCommand();
        return;
    case 3:
        // Works whether or not a file is open.
        if (m_recordingPaused) {
            m_control.Raise().GenericStringCommand(ContainerText::RecordingRunning, "");
            m_recordingPaused = false;
        } else {
            m_control.Raise().GenericStringCommand(ContainerText::RecordingPaused, "");
            m_recordingPaused = true;
        }
        return;
    default:
        return;
    }
}

CommandRows RecordFile::Commands() {
    return {{CommandEntry::CustomWithString, 129, SourceBranch::Any,
             [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
                 RecordDatabaseCommand(call.param1, std::string(call.str));
                 return 0;
             }}};
}

void RecordFile::RecordImage(const UnitImage& image, bool singleCameraLayout) {
    if (!m_recordFileOpen || m_recordingPaused) {
        return;
    }
    const std::vector<uint8_t> text = Utf16LeBytes(image.text);
    // A missing database counts as a refused image, so m_dbcls is known to be set in the code
    // after the return.
    const int32_t added = m_dbcls ? m_dbcls->AddToDatabase(image.unitTime, image.flags,
                                                           image.camera, text, image.field)
                                  : 1;
    if (added != 0) {
        // The refused image is not counted: the count is what the file holds.
        if (singleCameraLayout && m_recordFileByMethod) {
            // In a single-camera layout, a file opened by method is only paused and stays open. In
            // every other case the file is closed and the user told.
            Stop_Recording();
        } else {
            CloseByCommand();
            Warn(TextId::MaximumFileSizeStoppedRecording);
        }
        return;
    }
    // The file starts with format 0. The first image with another video standard changes it to 1,
    // and the flag, kept in the database object, saves writing it again for each image.
    if (!m_dbcls->VideoFormatUpdated && image.videoStandard != 0) {
        m_dbcls->SetDatabaseProperty("Video Format", "1");
        m_dbcls->VideoFormatUpdated = true;
    }
    ++m_recordedImageCount;
    // Tested after the image is counted, so the image that reaches the limit is itself stored.
    if (m_recordImageLimit != 0 && m_recordedImageCount >= m_recordImageLimit) {
        Stop_Recording();
    }
}

void RecordFile::AddRecordFileCameraTitles(std::span<const uint8_t> titleBlock) {
    // Titles are stored even while recording is paused; without an open record file the block is
    // dropped silently.
    if (m_recordFileOpen && m_dbcls && m_dbcls->AddCameraTitles(titleBlock) != 0) {
        win::ReportWarning("record file '" + m_recordFileName + "': camera titles (" +
                           std::to_string(titleBlock.size()) +
                           " bytes) could not be stored; its images keep the titles before them");
    }
}

void RecordFile::ReleaseRecordDatabase() {
    // A database being played goes with its source; the record file stays open for the
    // images of the unit now connecting.
    if (!m_recordFileOpen) {
        // With no record file open, whatever m_dbcls holds can only be a playback database.
        DropDatabase();
    }
}

} // namespace mor::readerctl
