/*
 * Opens a raw recorded file, shows its first block and keeps the play position that later steps
 * act on. OpenRawFile drives the opening: it clears what the earlier source left, fills
 * MiniHeaderBuffer from a clip's header file or from the blocks themselves, loads block 0 through
 * the cache and marks the source open last. A failure on the way leaves through one exit that
 * closes the file and shows a message. Jumps move nothing here; they leave a target in the shared
 * play state. The source state is edited as a copy, so a change counts only once SetSource stores
 * it.
 */
#include "readerctl/playback/Playback.h"

#include "platform/base/Cp1252.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/FileIo.h"
#include "platform/win/ReadOnlyFile.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include <cmath>
#include <filesystem>
#include <optional>

namespace mor::readerctl {

namespace {

// The clip's header file beside it: the ".60D" extension (any case) as ".60H" or ".60h".
std::optional<std::filesystem::path> ClipHeaderOf(const std::filesystem::path& clip) {
    if (!EqualsNoCaseCp1252(clip.extension().string(), ".60D")) {
        return std::nullopt;
    }
    // Both spellings are tried because a file system may tell upper and lower case apart. A clip
    // with neither file gives nullopt, and OpenRawFile then reads it like a plain recording.
    for (const char* ext : {".60H", ".60h"}) {
        std::filesystem::path header = clip;
        header.replace_extension(ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(header, ec)) {
            return header;
        }
    }
    return std::nullopt;
}

} // namespace

Playback::Playback(ControlContext& control) : m_control(control) {
    // Room for the largest picture allowed is taken once, so filling the buffer up to that size
    // never reallocates.
    m_picture.reserve(kPictureBufferBytes);
}

Playback::~Playback() {
    // The flag sits in a shared block that can outlive this object, so a step that kept a copy can
    // still read it after messages ran and see that the control is gone.
    m_life->alive = false;
    CloseRawFile();
}

void Playback::SetRecordSources(std::unique_ptr<RecordSources> sources) {
    m_sources = std::move(sources);
}

void Playback::SetBrowseWindows(std::unique_ptr<BrowseWindows> windows) {
    m_browse = std::move(windows);
}

void Playback::EndSourceGeneration() {
    // A loop that noted the earlier number sees the difference and ends; the value itself means
    // nothing.
    ++m_life->generation;
}

void Playback::ResetForInitialize() {
    PlayState& state = State();
    state.fastPlay = 0;
    state.datedRq9Database = false;
    state.cacheSlot = 0;
    state.recordDatabaseName.clear();
    // No play cycle of an earlier disk view carries over.
    DiskViewState& view = DiskView();
    view.CyclePlay = false;
    view.CycleStartBlock = 0;
    view.CycleEndBlock = 0;
}

void Playback::ResetPlayState() {
    SourceState source = m_control.Source();
    source.open = false;
    m_control.SetSource(source);
    PlayState& state = State();
    state.blockCount = 0;
    state.currentBlock = 0;
    state.fieldIndex = 0;
    state.serverPlayStop = false;
    state.fieldReaderProgress = 0;
}

void Playback::StopPlay() {
    State().playing = false;
    State().paused = false;
    EndSourceGeneration();
}

// Unlike StopPlay this leaves the generation as it was, since the source stays the same and only
// its data has run out.
void Playback::EndOfUnitData() {
    PlayState& state = State();
    state.playing = false;
    state.paused = false;
    if (m_browse) {
        m_browse->SetPlayMarkerToEnd();
    }
}

void Playback::CloseRawFile() {
    // The cache lets go of the file before the handle is dropped. Both parts tolerate a file that
    // was never opened, so failure paths and the destructor may call this at any time.
    if (CDRead) {
        CDRead->CloseFile();
    }
    RecordedFileHandle.reset();
}

int16_t Playback::OpenRawFile(const std::string& fileName) {
    PlayState& state = State();
    SourceState source = m_control.Source();
    // Each failure after this point returns through here, so the file is closed and the source
    // stored as not open, with no disk map, before the caller gets 1.
    const auto fail = [&](const std::string& why) -> int16_t {
        win::ReportWarning("cannot open the recording " + fileName + ": " + why);
        CloseRawFile();
        vb::MsgBox(GetResText(TextId::ProblemReadingFile), vb::vbOKOnly,
                   GetResText(TextId::ErrorMessage));
        source.diskMap = DiskMapSource::None;
        source.open = false;
        m_control.SetSource(source);
        return 1;
    };
    // The local source copy is passed by reference, so it stays equal to what is stored and the
    // later SetSource calls do not bring old values back.
    ForgetSourceBeforeRawFile(fileName, source);

    if (fileName.size() < 5) {
        return fail("the name is too short");
    }
    auto native = win::ToNativePath(fileName);
    if (!native) {
        return fail(native.error().message);
    }
    const std::filesystem::path path = native.value();

    bool withHeader = false;
    if (const auto header = ClipHeaderOf(path)) {
        if (Result<void> read = ReadClipHeaderFile(*header); !read) {
            return fail(read.error().message);
        }
        withHeader = true;
        source.diskMap = DiskMapSource::Clip;
        // Stored before the event below, so a container that asks for the source while handling it
        // already finds the clip's disk map.
        m_control.SetSource(source);
    }
    m_control.Raise().GenericCommand(withHeader ? ContainerCommand::BlockMapOpened
                                                : ContainerCommand::FileOpened);

    auto opened = win::ReadOnlyFile::Open(path);
    if (!opened) {
        return fail(opened.error().message);
    }
    std::shared_ptr<const win::ReadOnlyFile> file = std::move(opened.value());
    // With 2 MiB blocks, a file of 5 MiB gives 2 blocks and a tail of 1 MiB, which is logged and
    // left out.
    const uint64_t size = FileSizeOf(*file);
    // Whole blocks only: a partial last block was never completed by the recorder.
    const uint64_t blocks = size / kRecorderBlockBytes;
    if (const uint64_t tail = size % kRecorderBlockBytes; tail != 0) {
        win::ReportWarning(fileName + ": " + std::to_string(tail) +
                           " bytes after the last whole block are not played");
    }
    if (blocks == 0) {
        return fail("it holds no whole block");
    }
    // Block numbers are int32_t in the play state, so the count must fit before it is narrowed
    // below.
    if (blocks > uint64_t(INT32_MAX)) {
        return fail("it holds too many blocks");
    }
    if (!withHeader) {
        if (Result<void> read = ReadBlockMiniHeaders(*file, blocks); !read) {
            return fail(read.error().message);
        }
    }
    RecordedFileHandle = file;
    state.blockCount = int32_t(blocks);
    state.startBlock = 0;
    state.fieldIndex = kBeforeFirstField;
    m_control.Raise().New2MBBlockLoaded(0, 0, state.blockCount - 1);

    CDRead->SetFile(file, int64_t(blocks));
    // Asking for block 0 makes the cache load it. The handle is compared afterwards because the
    // open file may have changed during the load, and the slot would then not belong to this file.
    const uint8_t slot = CDRead->GetIndex(0);
    if (slot == frmCDRead::kNotLoaded || RecordedFileHandle != file) {
        return fail("block 0 could not be loaded");
    }
    state.cacheSlot = slot;
    const auto block = CDRead->SlotBuffer(slot);
    std::string error;
    if (!MakeBlockCurrent(block, Block, m_control.CameraTitles(), error)) {
        return fail(error);
    }
    ShowFirstRawBlock(block, source);
    return 0;
}

void Playback::ForgetSourceBeforeRawFile(const std::string& fileName, SourceState& source) {
    PlayState& state = State();
    // The cache is made at the first opening and reused for later files; only its contents are
    // reset below.
    if (!CDRead) {
        CDRead = std::make_shared<frmCDRead>();
        // Play stops at a block that cannot be read; the log keeps why.
        CDRead->onLoadError = [](const std::string& why) {
            win::ReportWarning("recorded file: a block could not be read: " + why);
        };
        CDRead->Load();
    }
    CloseRawFile();
    EndSourceGeneration();
    CDRead->InitVars();
    state.cacheSlot = 0;
    state.playing = false;
    state.paused = false;
    state.stopAfterStep = false;
    state.blockChangePending = false;
    state.jumpExact = false;
    state.silentRecordCount = 0;
    state.queuedAudio = 0;
    state.audioPending = 0;
    state.showNextAtOnce = false;
    m_refusalTold = false;
    OpenFileName = fileName;
    CDRead->AllocateSlots();
    state.currentBlock = 0;
    // A jump asked for in the file before does not carry over.
    state.targetBlock = 0;
    state.targetField = 0;
    state.jumpPending = false;
    state.serverPlayStop = false;
    source.open = false;
    source.diskMap = DiskMapSource::RawFile;
    source.kind = SourceKind::RawFile;
    m_control.SetSource(source);
    NoAudioInBlock = false;
    MiniHeaderBuffer.clear();
    m_control.CloseMemberWindow("frmDiskView");
    m_control.CloseMemberWindow("frmSearchResults");
    if (m_browse) {
        m_browse->ClearAtmTextLog();
    }
}

Result<void> Playback::ReadClipHeaderFile(const std::filesystem::path& header) {
    // Two checks are needed: the read itself may fail, or it may succeed and report that no such
    // file exists.
    auto bytes = win::ReadFileIfExists(header);
    if (!bytes || !bytes.value()) {
        return MakeError("its header file cannot be read");
    }
    const std::string& text = *bytes.value();
    if (!ReadClipMiniHeaders(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                             MiniHeaderBuffer)) {
        return MakeError("its header file is not readable");
    }
    return {};
}

// Without a header file each block's mini header is the start of its block information.
Result<void> Playback::ReadBlockMiniHeaders(const win::ReadOnlyFile& file, uint64_t blocks) {
    // The headers lie back to back, 32 bytes each, so block 3 has bytes 96 to 127. The size_t cast
    // comes before the multiplication to keep it from being done in a narrower type.
    MiniHeaderBuffer.assign(size_t(blocks) * kelvadi::kMiniHeaderBytes, 0);
    for (uint64_t b = 0; b < blocks; ++b) {
        const auto into =
            std::span(MiniHeaderBuffer)
                .subspan(size_t(b) * kelvadi::kMiniHeaderBytes, kelvadi::kMiniHeaderBytes);
        uint64_t at = 0;
        if (SeekBlockOffset(int64_t(b), int64_t(kBlockInfoAt), at) != 0) {
            return MakeError("block " + std::to_string(b) + " lies past any file");
        }
        if (auto read = file.ReadAt(at, into); !read) {
            return read.error();
        }
    }
    return {};
}

// The file's first block is current: the screen takes its standard and the recorder's kind.
void Playback::ShowFirstRawBlock(std::span<const uint8_t> block, SourceState& source) {
    source.isPal = Block.Info.videoStandard == 0;
    m_control.SetSource(source);
    m_control.SetStoredProperty("Full_Screen_Mode", com::Variant::Byte(1));
    m_control.Display().SetFullScreenSizeCode(uint8_t(source.isPal ? 1 : 11));
    m_control.SetStoredProperty("Multi_Screen_Mode", com::Variant::Integer(30));
    m_control.Display().ShowLayout(30);

    const int kind = Block.Kind();
    m_control.Raise().GenericStringDataCommand(ContainerData::SourceKind, "", kind, 0, 0);
    // The codes are character values: 48 is '0' and 32 is a space. Only kind 48 checks the block
    // for sound; the others keep the false set when the earlier source was forgotten.
    switch (kind) {
    case 48:
        source.unitKind = '0';
        NoAudioInBlock = !BlockHasAudio(Block);
        break;
    case 32:
        source.unitKind = ' ';
        break;
    default:
        source.unitKind = 0;
        break;
    }
    SetBlockCameraTitles(Block, block, m_control.CameraTitles());
    // Set only now, with block 0 in hand, because GoToFilePositionByFraction takes this flag as
    // leave to jump.
    source.open = true;
    m_control.SetSource(source);
}

// A second call before the jump is performed replaces the first target, so only the latest request
// counts.
void Playback::JumpTo(int32_t block, int32_t field, JumpKind kind) {
    PlayState& state = State();
    state.targetBlock = block;
    state.targetField = field;
    state.jumpExact = kind == JumpKind::ExactField;
    state.jumpPending = true;
    state.showNextAtOnce = true;
}

void Playback::FileReaderJumped() {
    State().showNextAtOnce = true;
}

void Playback::PrepareAlarmTarget(int32_t block, int32_t field) {
    JumpTo(block, field, JumpKind::ExactField);
    // While this is set, the first disk-map jump of a several-disk unit marks the stored target
    // pending again instead of overwriting it with the map entry's block.
    State().keepAlarmTarget = true;
}

Result<void> Playback::GoToFilePositionByFraction(int32_t position) {
    if (position < 0 || position > 65535) {
        return MakeError("a position outside 0-65535: " + std::to_string(position));
    }
    if (!m_control.Source().open) {
        return MakeError("no file is open");
    }
    const PlayState& state = CurrentPlay();
    // The block at that fraction, a half to the even one.
    const double at = std::nearbyint(double(state.blockCount) / 65536.0 * double(position + 1));
    JumpTo(std::min(int32_t(at), state.blockCount - 1), 0, JumpKind::BlockEdge);
    m_control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
    m_control.Raise().GenericCommand(ContainerCommand::PlayPositionMoved);
    m_control.Raise().GenericStringCommand(ContainerText::PlayPositioned, "");
    return Ok();
}

} // namespace mor::readerctl
