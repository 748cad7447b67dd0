/*
 * Takes image and audio packets apart and sends their contents to the display, the container, the
 * record file and the databases. The free Read functions turn bytes into offsets and values
 * without side effects, and the class methods act on the result. Handle does the main work: it
 * leaves the current field in m_field and its time in ImageTime, from which RecordImage and AddRow
 * build their records, so both need Handle to have run that far. A database that is full queues a
 * message, which ShowPendingMessage puts up once the packet is finished.
 */
#include "readerctl/unitlink/ImagePackets.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Cp1252.h"
#include "platform/codec/kelvadi.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockAudio.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/unitlink/UnitLink.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

constexpr uint8_t kFlagTitlesChanged = 0x08;
constexpr uint8_t kFlagTextFollows = 0x10;
constexpr uint8_t kDiskViewDataBits = 0x03;
constexpr size_t kMaxTextCharacters = 500;
// The fixed part up to the field: standard 1, field number 1, block 4, time 4, flags 1, a skipped
// byte 1, then the lengths L 4, T 2, X 2 and A 2, which makes 22.
constexpr size_t kWithAudioHeaderBytes = 22;
constexpr uint8_t kSixteenCellLayoutOfMobileUnits = 10;
// What the mobile unit's database is told of the images' video standard.
constexpr const char* kVideoFormatProperty = "Video Format";
// The audio-only row of the mobile unit's database.
constexpr uint8_t kAudioOnlyCamera = 99;

Error FieldError(size_t offset, kelvadi::Status status) {
    return MakeError("the field header at " + std::to_string(offset) + ": " +
                     kelvadi::status_name(status));
}

// The text's bytes, one character each, as UTF-16 code units for the record file.
std::u16string Utf16Of(const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (char c : text) {
        // The cast to uint8_t is needed because char may be signed: byte 0x80 must be looked up as
        // 128, which is U+20AC in this code page, and not as a negative number.
        units.push_back(char16_t(Cp1252CodePoint(uint8_t(c))));
    }
    return units;
}

} // namespace

// How far the header of a plain image packet is longer than the shortest form. The field starts at
// this value plus 9: offset 9 for kind 0, 12 for a unit with several disks and 11 for the rest.
size_t HeaderBase(uint8_t unitKind) {
    if (unitKind == 0) {
        return 0;
    }
    return IsSeveralDiskUnit(unitKind) ? 3 : 2;
}

// Two layouts share the first values. The plain form has its field directly after the flags and
// any text after the field; the form with audio states the length of each part. Nothing is copied:
// the result holds offsets into `data`, so it is of use only together with the same payload.
Result<ImagePacketParts> ReadImagePacket(std::span<const uint8_t> data, ImageForm form,
                                         uint8_t unitKind) {
    ImagePacketParts parts;
    const size_t base = form == ImageForm::WithAudio ? 2 : HeaderBase(unitKind);
    ByteReader reader(data.data(), data.size());
    parts.videoStandard = reader.u8("video standard");
    parts.fieldNumber = reader.u8("field number");
    // Kind 0 sends a 16-bit block number, the others 32 bits. This is where the 2 extra header
    // bytes come from; the third, for units with several disks, is the one skipped below.
    parts.block = base == 0 ? int32_t(reader.u16be("block")) : int32_t(reader.u32be("block"));
    if (base == 3) {
        reader.skip(1, "byte 6");
    }
    parts.unitTime = reader.u32be("image time");
    parts.flags = reader.u8("flags");
    // The reader is asked once after the whole group, so none of the values above may be used
    // before this test.
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    kelvadi::FieldHeader header;
    if (form != ImageForm::WithAudio) {
        parts.fieldOffset = base + 9;
        if (const kelvadi::Status s = kelvadi::read_wavelet_header(data, parts.fieldOffset, header);
            s != kelvadi::Status::Ok) {
            return FieldError(parts.fieldOffset, s);
        }
        parts.hasField = true;
        parts.camera = uint8_t(header.camera);
        // The header counts words of 4 bytes: 250 words are 1000 bytes.
        parts.fieldBytes = size_t(header.fieldWords) * 4;
        if ((parts.flags & kFlagTextFollows) != 0) {
            parts.textOffset = parts.fieldOffset + parts.fieldBytes;
            // This form carries no text length, so the rest of the packet is the text, cut at 500
            // characters.
            parts.textBytes = std::min(data.size() - parts.textOffset, kMaxTextCharacters);
        }
        return parts;
    }

    reader.skip(1, "byte 11");
    const uint32_t fieldLength = reader.u32be("field length L");
    const uint16_t trailerLength = reader.u16be("trailer length T");
    const uint16_t textLength = reader.u16be("text length X");
    const uint16_t audioLength = reader.u16be("audio length A");
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    // Summed in 64 bits because L can take up all 32: with L at 0xFFFFFFFF, a 32-bit sum of 22 and
    // L would wrap to 21 and pass the test below.
    const uint64_t end =
        uint64_t(kWithAudioHeaderBytes) + fieldLength + trailerLength + textLength + audioLength;
    if (end > data.size()) {
        return MakeError("22 + L " + std::to_string(fieldLength) + " + T " +
                         std::to_string(trailerLength) + " + X " + std::to_string(textLength) +
                         " + A " + std::to_string(audioLength) + " is past the payload of " +
                         std::to_string(data.size()) + " bytes");
    }
    parts.fieldOffset = kWithAudioHeaderBytes;
    // A length of 0 is valid: the packet brings sound or a trailer without an image, and hasField
    // stays unset.
    if (fieldLength != 0) {
        // The field's words must lie inside its L bytes, not run into the trailer.
        const std::span<const uint8_t> upToTrailer =
            data.first(kWithAudioHeaderBytes + fieldLength);
        if (const kelvadi::Status s =
                kelvadi::read_wavelet_header(upToTrailer, parts.fieldOffset, header);
            s != kelvadi::Status::Ok) {
            return FieldError(parts.fieldOffset, s);
        }
        parts.hasField = true;
        parts.camera = uint8_t(header.camera);
        parts.fieldBytes = size_t(header.fieldWords) * 4;
    }
    // The parts lie end to end. With L 1000, T 8, X 600 and A 160, the trailer starts at 1022, the
    // text at 1030 and the audio at 1630. Only 500 bytes of that text are used, but the audio
    // offset must count all 600.
    parts.trailerOffset = kWithAudioHeaderBytes + fieldLength;
    parts.trailerBytes = trailerLength;
    parts.textOffset = parts.trailerOffset + trailerLength;
    parts.textBytes = std::min<size_t>(textLength, kMaxTextCharacters);
    parts.audioOffset = parts.trailerOffset + trailerLength + textLength;
    parts.audioBytes = audioLength;
    return parts;
}

// The first byte names the kind of unit and so the layout. A unit with several disks needs 8
// bytes, with the disk at 2 and the block at 4 to 7. A mobile unit needs 119, with the vehicle in
// the 15 bytes from 98 and the quality at 118. A shorter trailer, or one of another kind, yields
// the kind alone with both has-flags unset.
ImageTrailer ReadTrailerBytes(std::span<const uint8_t> trailer) {
    ImageTrailer out;
    if (trailer.empty()) {
        return out;
    }
    out.kind = trailer[0];
    if (IsSeveralDiskUnit(out.kind) && trailer.size() >= 8) {
        out.hasDisk = true;
        out.disk = trailer[2];
        out.block = kelvadi::be32(trailer.data() + 4);
    } else if (out.kind == kMobileUnitKind && trailer.size() >= 119) {
        out.hasVehicle = true;
        out.vehicleId.assign(reinterpret_cast<const char*>(trailer.data() + 98), 15);
        out.quality = trailer[118];
    }
    return out;
}

Result<AudioReplyParts> ReadAudioReply(std::span<const uint8_t> data) {
    ByteReader reader(data.data(), data.size());
    AudioReplyParts parts;
    parts.noMoreAudio = reader.u8("no more audio") != 0;
    parts.audioBytes = reader.u16be("audio length A");
    if (!reader.ok()) {
        return MakeError(reader.error());
    }
    // The three header bytes are already consumed, so in a payload of 163 bytes A may be 160 at
    // most.
    if (parts.audioBytes > reader.remaining()) {
        return MakeError("A " + std::to_string(parts.audioBytes) + " is past the payload of " +
                         std::to_string(data.size()) + " bytes");
    }
    return parts;
}

ImagePackets::ImagePackets(ControlContext& control, UnitLink& link, LiveImageControl& host)
    : m_control(control), m_link(link), m_host(host), m_audio(link) {}

// Returns 0 for a block that the map does not name. ReadImageTrailer takes 0 as no position, while
// Handle passes it on as it is.
int32_t ImagePackets::BlockPosition(uint32_t block) {
    const auto& positions = Tables().BlockPositionTable;
    const auto found = positions.find(block);
    return found == positions.end() ? 0 : found->second;
}

void ImagePackets::Drop(std::string_view what, const std::string& why) {
    win::ReportWarning(std::string(what) + ": " + why + ": dropped");
}

// The answer is true on every path, also for a packet that is dropped: UnitLink takes true as the
// end of the request, and a bad packet must not leave it outstanding.
bool ImagePackets::HandleImagePacket(std::span<const uint8_t> data, ImageForm form, bool store,
                                     const std::string& vehicleId, uint8_t quality) {
    const Result<ImagePacketParts> parts = ReadImagePacket(data, form, m_link.UnitKind());
    if (!parts) {
        Drop("image packet", parts.error().message);
        return true;
    }
    if (!parts.value().hasField) {
        return true;
    }
    Handle(data, parts.value(), store, vehicleId, quality);
    ShowPendingMessage();
    return true;
}

bool ImagePackets::HandleImageAudioPacket(std::span<const uint8_t> data, bool store) {
    // The unit kind passed as 0 has no effect, as the form with audio has one fixed header for all
    // kinds.
    const Result<ImagePacketParts> read = ReadImagePacket(data, ImageForm::WithAudio, 0);
    if (!read) {
        Drop("image packet with audio", read.error().message);
        return true;
    }
    const ImagePacketParts& parts = read.value();
    // Sound and trailer are dealt with before the field. The rows written in Handle take this
    // packet's audio from the buffer and are given the vehicle and quality read from the trailer.
    m_audio.LastPacketBlock = parts.block;
    // The block being played: after a switch of disks the new map's view marks it.
    DiskView().LastReportedBlock = parts.block;
    // Checked whole above: the mu-law lies inside the packet.
    m_audio.TakePacketAudio(data, parts.audioOffset, parts.audioBytes);
    if (parts.audioBytes != 0) {
        UnitAudio::QueueLive(m_audio.AudioBuffer());
    }
    m_audio.SetNoMoreAudio(false);
    std::string vehicleId;
    uint8_t quality = 0;
    if (parts.trailerBytes != 0) {
        const ImageTrailer trailer =
            ReadTrailerBytes(data.subspan(parts.trailerOffset, parts.trailerBytes));
        ReadImageTrailer(trailer);
        vehicleId = trailer.vehicleId;
        quality = trailer.quality;
    }
    // Without a field the sound has still been queued and the trailer followed; only the image
    // work is left out.
    if (parts.hasField) {
        Handle(data, parts, store, vehicleId, quality);
    }
    ShowPendingMessage();
    return true;
}

// Keeps the selected disk and the record marker in step with the unit. It does nothing for a
// trailer without a disk, such as a mobile unit's.
void ImagePackets::ReadImageTrailer(const ImageTrailer& trailer) {
    if (!trailer.hasDisk) {
        return;
    }
    DiskViewState& view = DiskView();
    // A disk the operator has just chosen is not overruled by a packet from the previous one.
    // VolumeChangedByUnit, set below, later makes DiskReplyHandling::DiskMap leave play where it
    // is instead of starting at entry 0.
    if (trailer.disk != CurrentLink().selectedDisk && !view.VolumeChosenByUser) {
        // The unit went on to another disk: follow it, with its list and its map.
        view.VolumeChangedByUnit = true;
        m_link.SetSelectedDisk(trailer.disk);
        m_link.Requests().Set(RequestFlag::DiskList148);
        m_link.Requests().Set(RequestFlag::DiskHeaders101);
    }
    BrowseWindows& browse = m_host.Browse();
    if (browse.HasDiskView()) {
        if (const int32_t position = BlockPosition(trailer.block); position != 0) {
            browse.SetRecordMarker(position);
        }
    }
    // The protection lasts for one trailer with a disk: the next one naming another disk is
    // followed.
    view.VolumeChosenByUser = false;
}

// The order is: bookkeeping for the block, requests and events that the flags call for, marks on
// the display, then the field itself. What comes before the copy of the field happens for every
// image, including those of cameras not on screen. The early returns after it decide which images
// are recorded, reported and drawn.
void ImagePackets::Handle(std::span<const uint8_t> data, const ImagePacketParts& parts, bool store,
                          const std::string& vehicleId, uint8_t quality) {
    UnitRequests& requests = m_link.Requests();
    const SourceState& source = m_control.Source();
    const LinkOptions& link = CurrentLink();
    const uint8_t unitKind = m_link.UnitKind();
    BrowseWindows& browse = m_host.Browse();
    const int32_t block = parts.block;

    ImageTime = parts.unitTime;
    requests.TakeClipStartBlock(block);
    // Turns a play cycle round once its end block arrives. An end of -1 means up to the last
    // entry, which UnitLink::EndOfRecordedDataReply deals with. The end is an index into the map,
    // so it is checked against the table's size before its block number is compared.
    if (const DiskViewState& cycle = DiskView(); cycle.CyclePlay && cycle.CycleEndBlock != -1) {
        const auto& table = Tables().DiskBlockTable;
        if (cycle.CycleEndBlock >= 0 && size_t(cycle.CycleEndBlock) < table.size() &&
            uint32_t(block) == table[size_t(cycle.CycleEndBlock)].blockNumber) {
            m_host.PositionPlayPointer(cycle.CycleStartBlock);
        }
    }
    const uint8_t flags = parts.flags;
    // The titles do not come with the image; the flag only has them requested.
    if ((flags & kFlagTitlesChanged) != 0) {
        requests.Set(RequestFlag::CameraTitles102);
    }
    const bool servingViewer = source.kind == SourceKind::ServerRemote;
    if (!link.slowLink && !servingViewer && browse.HasDiskView()) {
        browse.NewDataFlags(flags & kDiskViewDataBits);
    }
    // A block holds many images, but the container and the play marker are told only when the
    // block number changes. LastBlockShown moves on even if the map in use is not the unit's own.
    if (!servingViewer && !link.liveMode && !link.slowLink && block != LastBlockShown) {
        if (source.diskMap == DiskMapSource::UnitDisk) {
            const int32_t position = BlockPosition(uint32_t(block));
            m_control.Raise().New2MBBlockLoaded(position, 0, 0);
            if (browse.HasDiskView()) {
                browse.SetPlayMarker(position);
            }
        }
        LastBlockShown = block;
    }
    const uint8_t standard = parts.videoStandard;
    const bool pal = source.isPal;
    // Code 0 belongs with PAL and code 1 with the other standard. The standard is taken when the
    // code changes, and also when the code is the same but the source's PAL setting disagrees with
    // it.
    if (standard != m_host.VideoStandardCode() || (standard == 0 && !pal) ||
        (standard == 1 && pal)) {
        m_host.TakeVideoStandard(standard);
    }

    const uint8_t camera = parts.camera;
    // The top two bits, moved down to give 0 to 3. Flags of 0xC8 give 3 here, while their 0x08 bit
    // has asked for the titles above.
    const uint8_t eventFlags = uint8_t((flags & 0xC0) >> 6);
    DisplayService& display = m_control.Display();
    display.DrawEventFlags(camera, eventFlags);
    if (unitKind == kMobileUnitKind) {
        display.DrawQualityMark(camera, quality);
    }
    std::string text;
    if (parts.textBytes != 0) {
        text.assign(reinterpret_cast<const char*>(data.data() + parts.textOffset), parts.textBytes);
        m_control.Raise().GenericStringCommand(ContainerText::FieldText,
                                               "Cam " + std::to_string(camera + 1) + " > " + text);
    }

    // The field alone, in the word order of the databases and the display.
    m_field.resize(parts.fieldBytes);
    // The function is given a count of words, not of bytes, hence the division by 4. The target
    // must have its full size before the call.
    if (kelvadi::swap_word(data.subspan(parts.fieldOffset, parts.fieldBytes), m_field,
                           parts.fieldBytes / 4) != kelvadi::Status::Ok) {
        Drop("image packet", "the field cannot be copied");
        return;
    }

    ScreenLayoutState& layout = display.Layout();
    const bool single = layout.SingleView == 1;
    if (single) {
        // In single view, images of the other cameras go no further: they are neither recorded nor
        // stored.
        if (camera != m_host.PlayCamera()) {
            return;
        }
        CurrentCell = 0;
        RecordImage(parts, text, true);
        StoreMobileRow(parts, store, RowCondition::Plain, vehicleId, quality);
    } else {
        CurrentCell = layout.CellOfCamera[camera];
        // A camera without a cell is not drawn, exported or put in the record file. The mobile
        // unit's database may still take it, which StoreMobileRow decides. This return must stay
        // ahead of the calls that rely on CurrentCell being a real cell.
        if (CurrentCell == kCameraNotShown) {
            StoreMobileRow(parts, store, RowCondition::OffScreen, vehicleId, quality);
            return;
        }
        RecordImage(parts, text, false);
        ExportImage(parts, vehicleId, quality);
        StoreMobileRow(parts, store, RowCondition::Export, vehicleId, quality);
    }

    if (!text.empty() && browse.HasAtmTextLog()) {
        browse.AddAtmText(text, int16_t(link.selectedDisk), block, parts.fieldNumber, ImageTime,
                          camera);
    }
    if (StoredFlag(m_control, "WaveletInfoEnable", false)) {
        // Chooses the meaning of the event's last three values: disk, block and field number when
        // the position is wanted, otherwise the event flags and two zeros.
        const bool withPosition = m_host.ReportBlockAndField();
        m_control.Raise().WaveletInfo(
            com::Variant::Bytes(m_field), int16_t(camera), m_control.CameraTitles()[camera], text,
            GeneralDateText(ImageTime), int16_t(standard),
            withPosition ? int16_t(link.selectedDisk) : int16_t(eventFlags),
            withPosition ? block : 0, withPosition ? int16_t(parts.fieldNumber) : int16_t(0));
    }
    if (StoredFlag(m_control, "WaveletDisplayEnable", true)) {
        // The layout is told which camera, cell, length and time are shown before the field is
        // drawn.
        layout.ShownCamera = int16_t(camera);
        layout.ShownCell = CurrentCell;
        layout.FieldLength = int32_t(m_field.size());
        layout.ShownFieldTime = ImageTime;
        const bool mobile = unitKind == kMobileUnitKind;
        display.DrawWaveletField(m_field, mobile ? vehicleId : std::string(),
                                 mobile ? quality : uint8_t(0));
    }
}

// Takes the picture from m_field and the time from ImageTime, not from `parts`, so it must follow
// the copy in Handle. Without an open record file it does nothing.
void ImagePackets::RecordImage(const ImagePacketParts& parts, const std::string& text,
                               bool single) {
    UnitImageRecording& recording = m_host.Recording();
    if (!recording.RecordFileOpen()) {
        return;
    }
    UnitImage image;
    image.field = m_field;
    image.unitTime = ImageTime;
    image.flags = parts.flags;
    image.camera = parts.camera;
    image.videoStandard = parts.videoStandard;
    image.block = parts.block;
    image.fieldNumber = parts.fieldNumber;
    image.text = Utf16Of(text);
    recording.RecordImage(image, single);
}

// Returns false when the database refuses the row with -1; the callers take that as a full
// database. The picture comes from m_field and the sound from the audio buffer, so both must
// already hold this packet's data.
bool ImagePackets::AddRow(MobileUnitDatabase& database, const ImagePacketParts& parts,
                          const std::string& vehicleId, uint8_t quality) {
    static constexpr uint8_t kNoSerialText[1] = {0};
    MobileUnitRow row;
    row.time = ImageTime;
    row.flags = uint8_t((parts.flags & 0xC0) >> 6);
    row.camera = parts.camera;
    row.serialText = kNoSerialText;
    row.imageData = m_field;
    row.vehicleId = vehicleId;
    row.imageQuality = quality;
    row.audioData = m_audio.AudioBuffer();
    return database.AddToDatabase(row) != -1;
}

void ImagePackets::MarkVideoFormat(MobileUnitDatabase& database, uint8_t videoStandard) {
    // Written once per database, at the first image whose standard is not 0. Images of standard 0
    // leave both the property and the flag untouched, so a later one can still set them.
    if (!database.VideoFormatUpdated && videoStandard != 0) {
        database.SetDatabaseProperty(kVideoFormatProperty, "1");
        database.VideoFormatUpdated = true;
    }
}

void ImagePackets::ExportImage(const ImagePacketParts& parts, const std::string& vehicleId,
                               uint8_t quality) {
    ExportWindow& exporter = m_host.Export();
    MobileUnitDatabase* database = exporter.ExportDatabase();
    // The export window judges each block, and only an answer of 1 means that this image is
    // wanted.
    if (database == nullptr || exporter.NewImage(parts.block) != 1) {
        return;
    }
    if (!AddRow(*database, parts, vehicleId, quality)) {
        exporter.NewImage(ExportWindow::kExportEnds); // the export's database is full: it ends
        return;
    }
    MarkVideoFormat(*database, parts.videoStandard);
}

// Stores a row only for a mobile unit, with automatic recording on and its database open. The
// condition then says where Handle stood: in single view the row is stored even during an export,
// in the other views an export keeps it out, and for a camera off screen the screen mode must also
// be 10.
void ImagePackets::StoreMobileRow(const ImagePacketParts& parts, bool store, RowCondition condition,
                                  const std::string& vehicleId, uint8_t quality) {
    MobileUnitDatabase* database = m_link.MobileDatabase();
    if (!store || m_link.UnitKind() != kMobileUnitKind ||
        m_control.Settings().Registry.AutoRecord != 1 || database == nullptr ||
        !m_link.RqDatabaseOpen()) {
        return;
    }
    const bool exporting = m_host.Export().ExportDatabase() != nullptr;
    switch (condition) {
    case RowCondition::None:
        return;
    case RowCondition::Plain:
        break;
    case RowCondition::Export:
        if (exporting) {
            return;
        }
        break;
    case RowCondition::OffScreen:
        if (exporting ||
            m_control.Display().Layout().ScreenMode != kSixteenCellLayoutOfMobileUnits) {
            return;
        }
        break;
    }
    if (!AddRow(*database, parts, vehicleId, quality)) {
        RefuseMobileRow();
        return;
    }
    MarkVideoFormat(*database, parts.videoStandard);
}

// Closing the database makes the tests in StoreMobileRow and HandleAudioReply fail from now on, so
// later packets do not try again. The message is only noted here, because a box at this point
// would hold up the packet half handled.
void ImagePackets::RefuseMobileRow() {
    m_link.CloseRqDatabase();
    m_pendingMessage = TextId::MaximumFileSizeStoppedRecording;
}

void ImagePackets::ShowPendingMessage() {
    if (!m_pendingMessage || m_messageShowing) {
        return;
    }
    // The box lets further packets in while it is up: they change what they change, and a
    // second full database does not stack a second box on this one.
    const TextId text = *m_pendingMessage;
    // The message is taken and the request ended before the box opens. Packets handled while it is
    // up then find no old message, and the request does not stay outstanding until the operator
    // answers.
    m_pendingMessage.reset();
    m_link.EndRequest();
    m_messageShowing = true;
    m_host.ShowMessage(GetResText(text), GetResText(TextId::Message));
    m_messageShowing = false;
}

// Takes sound that came without an image. It is stored as an audio-only row under the same
// conditions as a mobile unit's images, and then queued for playing.
void ImagePackets::HandleAudioReply(std::span<const uint8_t> data) {
    const Result<AudioReplyParts> read = ReadAudioReply(data);
    if (!read) {
        // Nothing is known of the unit's sound: the engine asks for images.
        m_audio.SetNoMoreAudio(true);
        Drop("audio reply", read.error().message);
        return;
    }
    const AudioReplyParts& parts = read.value();
    m_audio.SetNoMoreAudio(parts.noMoreAudio);
    // A reply without sound counts as the end of it, even if the unit's own flag says that more
    // will come.
    if (parts.audioBytes == 0) {
        m_audio.SetNoMoreAudio(true);
        return;
    }
    MuLawToLinear(m_samples, data, parts.audioOffset, parts.audioBytes);
    MobileUnitDatabase* database = m_link.MobileDatabase();
    if (m_link.UnitKind() == kMobileUnitKind && m_control.Settings().Registry.AutoRecord == 1 &&
        database != nullptr && m_link.RqDatabaseOpen()) {
        static constexpr uint8_t kNothing[1] = {0};
        MobileUnitRow row;
        // The row has no picture: camera 99 marks it, and one zero byte stands in for both the
        // image and the serial text.
        row.camera = kAudioOnlyCamera;
        row.serialText = kNothing;
        row.imageData = kNothing;
        row.vehicleId = " ";
        row.audioData = m_samples;
        if (database->AddToDatabase(row) == -1) {
            RefuseMobileRow();
        } else {
            MarkVideoFormat(*database, 1);
        }
    }
    // The sound is queued whether or not the row was stored, and before the message, whose box
    // would otherwise delay it.
    UnitAudio::QueueLive(m_samples);
    ShowPendingMessage();
}

} // namespace mor::readerctl
