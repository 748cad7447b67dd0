#include "readerctl/control/Vidmora.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include "platform/vb/VbPrompts.h"
#include "platform/win/FileIo.h"
#include "platform/win/ReadOnlyFile.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"

// Opening a recording: a recorder's database (".RDB"), a mobile unit's database (".rqb") or a
// raw recorded file of 2 MiB recorder blocks (".60D" clips and any other name).

namespace mor::readerctl {

using com::Variant;

namespace {

constexpr com::DISPID kGenericCommand = 4;
constexpr com::DISPID kNew2MBBlockLoaded = 5;

// The database a name stands for: ".RDB" or ".RQB", in any case, starting at one of the name's
// last five positions.
enum class NameKind { Raw, RecorderDatabase, MobileDatabase };
NameKind KindOfName(const std::string& name) {
    const std::string upper = UpperCase1252(name);
    const size_t from = upper.size() >= 5 ? upper.size() - 5 : 0;
    if (upper.find(".RDB", from) != std::string::npos) {
        return NameKind::RecorderDatabase;
    }
    if (upper.find(".RQB", from) != std::string::npos) {
        return NameKind::MobileDatabase;
    }
    return NameKind::Raw;
}

// The clip's header file beside it: the ".60D" extension (any case) as ".60H" or ".60h".
std::optional<std::filesystem::path> ClipHeaderOf(const std::filesystem::path& clip) {
    if (UpperCase1252(clip.extension().string()) != ".60D") {
        return std::nullopt;
    }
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

void Vidmora::RaiseGenericCommand(int16_t command) {
    Variant args[] = {Variant::Integer(command)};
    RaiseEvent(kGenericCommand, args);
}

std::string Vidmora::ReadAtmText(std::span<const uint8_t> block, size_t p) {
    std::string text, error;
    if (!readerctl::ReadAtmText(block, p, text, error)) {
        vb::MsgBox("ATM Text Error: " + error, vb::vbOKOnly, GetResText(6009));
        return "";
    }
    return text;
}

void Vidmora::CloseRawFile() {
    if (CDRead) {
        CDRead->CloseFile();
    }
    RecordedFileHandle.reset();
}

int16_t Vidmora::OpenFile(const std::string& fileName) {
    if (stopPlay) {
        stopPlay();
    }
    Playing = false;
    RaiseGenericCommand(11);
    ResetCameraTable();
    InitArrays();
    for (int i = 0; i < kTitleCount; ++i) {
        CameraTitles[size_t(i)] = DefaultCameraTitle(i);
    }
    switch (KindOfName(fileName)) {
    case NameKind::MobileDatabase:
        return FailDatabase(6367);
    case NameKind::RecorderDatabase:
        return FailDatabase(6368);
    case NameKind::Raw:
        break;
    }
    return OpenRawFile(fileName);
}

// The database classes are not part of this control yet: the database is not readable.
int16_t Vidmora::FailDatabase(int textId) {
    vb::MsgBox(GetResText(6385) + "\r\n" + GetResText(textId), vb::vbExclamation, GetResText(6009));
    return 1;
}

int16_t Vidmora::OpenRawFile(const std::string& fileName) {
    LibraryState& lib = Library();
    const auto fail = [&](const std::string& why) -> int16_t {
        win::ReportWarning("cannot open the recording " + fileName + ": " + why);
        CloseRawFile();
        vb::MsgBox(GetResText(6385), vb::vbOKOnly, GetResText(6091));
        lib.DiskMapSource = 0;
        lib.SourceOpen = false;
        return 1;
    };

    if (!CDRead) {
        CDRead = std::make_shared<frmCDRead>();
        CDRead->Load();
    }
    CloseRawFile();
    CDRead->InitVars();
    lib.CacheSlot = 0;
    Playing = false;
    OpenFileName = fileName;
    CDRead->AllocateSlots();
    lib.CurrentBlock = 0;
    lib.ServerPlayStop = false;
    lib.SourceOpen = false;
    lib.DiskMapSource = 4;
    lib.SourceKind = 0;
    NoAudioInBlock = false;
    MiniHeaderBuffer.clear();
    CloseMemberWindow("frmDiskView");
    CloseMemberWindow("frmSearchResults");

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
        auto bytes = win::ReadFileIfExists(*header);
        if (!bytes || !bytes.value()) {
            return fail("its header file cannot be read");
        }
        const std::string& text = *bytes.value();
        if (!ReadClipMiniHeaders(
                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                MiniHeaderBuffer)) {
            return fail("its header file is not readable");
        }
        withHeader = true;
        lib.DiskMapSource = 1;
    }
    RaiseGenericCommand(withHeader ? 2 : 1);

    auto opened = win::ReadOnlyFile::Open(path);
    if (!opened) {
        return fail(opened.error().message);
    }
    std::shared_ptr<const win::ReadOnlyFile> file = std::move(opened.value());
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
    if (blocks > uint64_t(INT32_MAX)) {
        return fail("it holds too many blocks");
    }
    if (!withHeader) {
        // Each block's mini header is the start of its block information.
        MiniHeaderBuffer.assign(size_t(blocks) * kelvadi::kMiniHeaderBytes, 0);
        for (uint64_t b = 0; b < blocks; ++b) {
            const auto into =
                std::span(MiniHeaderBuffer)
                    .subspan(size_t(b) * kelvadi::kMiniHeaderBytes, kelvadi::kMiniHeaderBytes);
            uint64_t at = 0;
            if (SeekBlockOffset(int64_t(b), int64_t(kBlockInfoAt), at) != 0) {
                return fail("block " + std::to_string(b) + " lies past any file");
            }
            if (auto read = file->ReadAt(at, into); !read) {
                return fail(read.error().message);
            }
        }
    }
    RecordedFileHandle = file;
    lib.BlockCount = int32_t(blocks);
    lib.FieldIndex = 0;
    {
        Variant args[] = {Variant::Long(0), Variant::Long(0), Variant::Long(lib.BlockCount - 1)};
        RaiseEvent(kNew2MBBlockLoaded, args);
    }

    CDRead->SetFile(file, int64_t(blocks));
    const uint8_t slot = CDRead->GetIndex(0);
    if (slot == frmCDRead::kNotLoaded || RecordedFileHandle != file) {
        return fail("block 0 could not be loaded");
    }
    lib.CacheSlot = slot;
    const auto block = CDRead->SlotBuffer(slot);
    std::string error;
    if (!MakeBlockCurrent(block, Block, CameraTitles, error)) {
        return fail(error);
    }
    lib.IsPal = Block.Info.videoStandard == 0;
    Full_Screen_Mode = Variant::Byte(1);
    FullScreenSizeCode = uint8_t(lib.IsPal ? 1 : 11);
    Multi_Screen_Mode = Variant::Integer(30);
    if (layOutScreens) {
        layOutScreens(30);
    }

    const int kind = Block.Kind();
    RaiseGenericStringDataCommand(3, "", kind, 0, 0);
    switch (kind) {
    case 48:
        lib.UnitKind = '0';
        NoAudioInBlock = !BlockHasAudio(Block);
        break;
    case 32:
        lib.UnitKind = ' ';
        break;
    default:
        lib.UnitKind = 0;
        break;
    }
    SetBlockCameraTitles(Block, block, CameraTitles);
    lib.SourceOpen = true;
    return 0;
}

} // namespace mor::readerctl
