/*
 * Decodes the big-endian payloads of an alarm call into values the caller can act on: a fetch
 * plan, log lines with a next state, history lines, or one image. The parsers are free functions
 * that keep nothing between calls. They read fields in wire order through a ByteReader and check
 * it after a group of reads, before the values are used. The plan comes first in a download, since
 * its entries say where images are fetched from, and BelongsToMainAlarm then tests a decoded reply
 * against an alarm time. Database failures go to a message box instead of back to the caller.
 */
#include "readerctl/calls/AlarmRecords.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsAlmDBAccess.h"

#include "platform/codec/kelvadi.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

// Three bytes read and one skipped in ParseAlarmInfo; the two must change together, because the
// records are cut from the payload at this offset.
constexpr size_t kAlarmInfoHead = 4;
// In an alarm record the title starts at byte 2, so 16 bytes end at byte 17, just before the block
// number at 18.
constexpr size_t kTitleBytes = 16;

constexpr uint8_t kFlagVideoLoss = 0x02;
constexpr uint8_t kFlagMainImages = 0x04;
constexpr uint8_t kFlagPreImages = 0x08;
constexpr uint8_t kFlagPostImages = 0x10;

ByteReader ReaderOf(std::span<const uint8_t> bytes) {
    return ByteReader(bytes.data(), bytes.size());
}

// Does no bounds check: the caller must know that offset + 4 bytes exist. PlanRecord reads up to
// byte 45 this way.
uint32_t Be32At(std::span<const uint8_t> bytes, size_t offset) {
    return kelvadi::be32(bytes.data() + offset);
}

// The image sets of one whole alarm record, appended in fetch order: pre, main, post.
void PlanRecord(std::span<const uint8_t> record, uint8_t recordNumber,
                const AlarmImageCounts& counts, AlarmInfoPlan& plan) {
    // Fixed offsets are read unchecked here, the highest being byte 48, so the record must hold at
    // least kSmallestRecord (49) bytes. ParseAlarmInfo ensures that before it calls.
    const uint8_t flags = record[33];
    // An offset added to the kind rather than a bit: the pre-alarm set of a video-loss record gets
    // type 100 + 1 = 101.
    const uint8_t videoLoss = (flags & kFlagVideoLoss) != 0 ? kVideoLossKind : 0;
    AlarmCameraEntry base;
    base.recordNumber = recordNumber;
    base.cameraNumber = record[0];
    base.cameraTitle = TitleFromBytes(record, 2);
    // Entries go in through here so that totalImages stays the sum of their image counts.
    const auto append = [&](AlarmCameraEntry entry) {
        plan.totalImages += entry.imageCount;
        plan.entries.push_back(std::move(entry));
    };
    if ((flags & kFlagPreImages) != 0) {
        AlarmCameraEntry pre = base;
        pre.blockNumber = Be32At(record, 22);
        pre.fieldNumber = record[31];
        pre.time = Be32At(record, 38);
        pre.imageCount = record[47];
        pre.alarmType = uint8_t(videoLoss + kPreAlarm);
        // More images than wanted: the ones just before the alarm, fetched backward from it.
        if (pre.imageCount > counts[0]) {
            // Bytes 18 and 30 are the position the main entry starts from. With 10 images recorded
            // and 4 wanted, the entry asks for 4 going backward from there; with 3 recorded, all 3
            // are fetched forward from the set's own start.
            pre.blockNumber = Be32At(record, 18);
            pre.fieldNumber = record[30];
            pre.imageCount = counts[0];
            pre.backward = true;
        }
        append(std::move(pre));
    }
    if ((flags & kFlagMainImages) != 0) {
        AlarmCameraEntry main = base;
        main.blockNumber = Be32At(record, 18);
        main.fieldNumber = record[30];
        main.time = Be32At(record, 34);
        main.alarmType = uint8_t(videoLoss + kMainAlarm);
        // A video-loss record still gets its main entry, but with no images to fetch. Otherwise
        // the wanted count is taken as it is, as no recorded count is read for this set.
        main.imageCount = videoLoss != 0 ? 0 : counts[1];
        append(std::move(main));
    }
    if ((flags & kFlagPostImages) != 0) {
        AlarmCameraEntry post = base;
        post.blockNumber = Be32At(record, 26);
        post.fieldNumber = record[32];
        post.time = Be32At(record, 42);
        // The smaller of recorded and wanted: 12 recorded and 5 wanted gives 5. These run forward
        // from the set's start, so a cut needs no new position.
        post.imageCount = std::min<uint16_t>(record[48], counts[2]);
        post.alarmType = uint8_t(videoLoss + kPostAlarm);
        append(std::move(post));
    }
}

} // namespace

Result<AlarmInfoPlan> ParseAlarmInfo(std::span<const uint8_t> payload,
                                     const AlarmImageCounts& counts) {
    ByteReader reader = ReaderOf(payload);
    AlarmInfoPlan plan;
    plan.connectionKind = reader.u8("connection kind");
    plan.videoFormat = reader.u8("video format");
    plan.recordSize = reader.u8("record size");
    reader.skip(1, "alarm information head");
    if (!reader.ok()) {
        return MakeError("alarm information: " + reader.error());
    }
    // Must come before the division below, which a size of 0 would break, and before PlanRecord,
    // which relies on the length.
    if (plan.recordSize < AlarmInfoPlan::kSmallestRecord) {
        return MakeError(Format("alarm information: record size %d is below %d bytes",
                                int(plan.recordSize), int(AlarmInfoPlan::kSmallestRecord)));
    }
    // With 49-byte records, 196 bytes after the head make 4 records. 194 bytes make 3 and leave
    // 47, so the whole payload is refused and the error names record 3, counted from 0. A head
    // with nothing after it gives an empty plan, not an error.
    const size_t records = reader.remaining() / plan.recordSize;
    if (reader.remaining() % plan.recordSize != 0) {
        return MakeError(Format("alarm information: record %d cut short: %d of %d bytes",
                                int(records), int(reader.remaining() % plan.recordSize),
                                int(plan.recordSize)));
    }
    // 25 records give 20 planned and 5 left out. The cap also keeps the index within the uint8_t
    // record number.
    const size_t planned = std::min(records, AlarmInfoPlan::kMostRecords);
    plan.recordsLeftOut = records - planned;
    plan.entries.reserve(3 * planned);
    for (size_t i = 0; i < planned; ++i) {
        // Steps by the size the unit stated, so longer records work too and their bytes past 48
        // are ignored.
        const std::span<const uint8_t> record =
            payload.subspan(kAlarmInfoHead + i * plan.recordSize, plan.recordSize);
        PlanRecord(record, uint8_t(i), counts, plan);
    }
    return plan;
}

Result<UnitActionResult> ProcessUnitAction(std::span<const uint8_t> payload) {
    ByteReader reader = ReaderOf(payload);
    const uint8_t actions = reader.u8("action bits");
    const uint8_t archive = reader.u8("archive event");
    const uint8_t alarm = reader.u8("alarm state");
    const uint8_t videoLoss = reader.u8("video-loss state");
    reader.skip(2, "unit actions");
    const uint16_t videoLossMap = reader.u16be("video-loss map");
    if (!reader.ok()) {
        return MakeError("unit actions: " + reader.error());
    }
    UnitActionResult result;
    // Action bits 0 to 5, in bit order.
    static constexpr TextId kActionTexts[] = {TextId::RecordingStarted, TextId::RecordingStopped,
                                              TextId::DiskFull,         TextId::EnterMenus,
                                              TextId::ExitMenus,        TextId::UnitPoweredUp};
    // Several bits may be set, each adding its own line. Bit 6 asks for the history instead of
    // adding a line, and bit 7 is ignored.
    for (int bit = 0; bit < 6; ++bit) {
        if ((actions & (1 << bit)) != 0) {
            result.logLines.push_back(GetResText(kActionTexts[bit]));
        }
    }
    result.historyWanted = (actions & 0x40) != 0;
    // Archive events 1 to 9.
    static constexpr TextId kArchiveTexts[] = {TextId::ArchiveDeviceFull,
                                               TextId::ArchiveDeviceNotAvailable,
                                               TextId::BackgroundArchivingStarted,
                                               TextId::BackgroundArchivingStopped,
                                               TextId::BackgroundArchivingFailed,
                                               TextId::SelectiveArchivingStarted,
                                               TextId::SelectiveArchivingStopped,
                                               TextId::SelectiveArchivingFailed,
                                               TextId::MediumErased};
    // Codes start at 1, the table at 0. Code 0 and codes above 9 add no line.
    if (archive >= 1 && archive <= 9) {
        result.logLines.push_back(GetResText(kArchiveTexts[archive - 1]));
    }
    if (alarm == 1) {
        result.statusLabel = GetResText(TextId::AlarmOccurred);
        result.alarmPending = true;
    }
    // Runs after the alarm check, so its label replaces the alarm's. With both states at 1 the
    // label tells of the video-loss change, yet alarmPending stays true.
    if (videoLoss == 1) {
        result.statusLabel = GetResText(TextId::VidlossStatusChanged);
        result.logLines.push_back(GetResText(TextId::VideoLossMap) + " " +
                                  MaskToBits(videoLossMap));
    } else if (videoLoss == 2) {
        result.statusLabel = GetResText(TextId::VidlossOccurred);
        result.alarmPending = true;
    }
    // The history goes first even when an alarm is pending: action bits 0x40 with alarm state 1
    // give 15, and alarmPending still tells the caller of the alarm.
    result.nextState = result.historyWanted ? 15 : result.alarmPending ? 5 : 11;
    return result;
}

ConnectionHistoryLines ProcessConnectionHistory(std::span<const uint8_t> payload) {
    ConnectionHistoryLines result;
    ByteReader reader = ReaderOf(payload);
    const uint8_t count = reader.u8("history count");
    // A record takes 9 bytes: address 4, time 4, flags 1. If 3 are claimed and 20 bytes follow the
    // count, two lines are kept, the third record stops the loop, and the error reports 3 claimed,
    // 2 whole.
    for (uint8_t i = 0; i < count && reader.ok(); ++i) {
        // Kept because the reader skips the address, which DottedAddress then takes straight from
        // the payload.
        const size_t start = reader.offset();
        reader.skip(4, "history address");
        const UnitTime time = reader.u32be("history time");
        const uint8_t flags = reader.u8("history flags");
        if (!reader.ok()) {
            break;
        }
        // Bit 0x04 is tested first and wins when 0x08 is set as well.
        const std::string kind = (flags & 0x04) != 0   ? GetResText(TextId::Normal)
                                 : (flags & 0x08) != 0 ? GetResText(TextId::Live)
                                                       : GetResText(TextId::Control);
        result.lines.push_back(DottedAddress(payload, start) + " " +
                               GetResText((flags & 0x01) != 0 ? 6154 : 6157) + "  " + kind + " " +
                               GeneralDateText(time));
    }
    if (!reader.ok()) {
        result.error = Format("connection history: %d records claimed, %d whole: %s", int(count),
                              int(result.lines.size()), reader.error().c_str());
    }
    return result;
}

Result<AlarmImageReply> ReadAlarmImage(uint8_t messageType, std::span<const uint8_t> payload) {
    if (messageType != 0 && messageType != 100 && messageType != 102) {
        return MakeError(Format("image reply: type %d carries no alarm image", int(messageType)));
    }
    ByteReader reader = ReaderOf(payload);
    AlarmImageReply reply;
    reply.videoFormat = reader.u8("video format");
    reply.fieldNumber = reader.u8("field number");
    // The block number's width moves all that follows: the image starts at byte 9 for type 0, 11
    // for type 100 and, with the 11 skipped bytes, 22 for type 102.
    reply.blockNumber =
        messageType == 0 ? reader.u16be("block number") : reader.u32be("block number");
    reply.time = reader.u32be("time");
    const uint8_t flags = reader.u8("flags");
    if (messageType == 102) {
        reader.skip(11, "image reply head");
    }
    if (!reader.ok()) {
        return MakeError("image reply: " + reader.error());
    }
    const size_t imageStart = reader.offset();
    uint64_t words = 0;
    if (messageType == 102) {
        // The length in words stands at offset 34, inside the image's own header.
        reader.skip(12, "image header");
        words = reader.u32be("image length");
        if (!reader.ok()) {
            return MakeError("image reply: " + reader.error());
        }
    } else {
        kelvadi::FieldHeader header;
        const kelvadi::Status status = kelvadi::read_wavelet_header(payload, imageStart, header);
        if (status != kelvadi::Status::Ok) {
            return MakeError(Format("image reply: image header at %d: %s", int(imageStart),
                                    kelvadi::status_name(status)));
        }
        words = header.fieldWords;
    }
    // The length counts from imageStart, so it includes the image's own header. Held in 64 bits, a
    // 32-bit word count times 4 cannot wrap and slip past the comparison.
    if (words == 0 || words * 4 > payload.size() - imageStart) {
        return MakeError(Format("image reply: an image of %llu words runs past the %d bytes after "
                                "offset %d",
                                static_cast<unsigned long long>(words),
                                int(payload.size() - imageStart), int(imageStart)));
    }
    // Sized before the call, since swap_word writes into this buffer. Payload bytes after the
    // image are left out.
    reply.image.resize(size_t(words) * 4);
    if (kelvadi::swap_word(payload.subspan(imageStart), reply.image, size_t(words)) !=
        kelvadi::Status::Ok) {
        return MakeError("image reply: the image could not be copied");
    }
    // Type 102 keeps its code in the top two bits: 0x40 gives 1, an alarm field, while 0x80 gives
    // 2, which is not. The other types keep the whole byte and test one bit, so flagsValue cannot
    // be read without knowing the message type.
    if (messageType == 102) {
        reply.flagsValue = uint8_t(flags >> 6);
        reply.alarmField = reply.flagsValue == 1;
    } else {
        reply.flagsValue = flags;
        reply.alarmField = (flags & 0x04) != 0;
    }
    return reply;
}

// A field stamped exactly at the alarm time is kept.
bool BelongsToMainAlarm(const AlarmImageReply& reply, UnitTime alarmTime) {
    return reply.alarmField && reply.time >= alarmTime;
}

// A start at or past the end gives an empty title. Bytes are copied unconverted, in the unit's own
// character coding.
std::string TitleFromBytes(std::span<const uint8_t> payload, size_t start) {
    std::string title;
    for (size_t i = start; i < payload.size() && i < start + kTitleBytes; ++i) {
        if (payload[i] == 0) {
            break;
        }
        title.push_back(static_cast<char>(payload[i]));
    }
    return title;
}

std::string DottedAddress(std::span<const uint8_t> payload, size_t start) {
    // Comparing start first keeps the unsigned subtraction from wrapping when start lies past the
    // end.
    if (start > payload.size() || payload.size() - start < 4) {
        return {};
    }
    return Format("%u.%u.%u.%u", unsigned(payload[start]), unsigned(payload[start + 1]),
                  unsigned(payload[start + 2]), unsigned(payload[start + 3]));
}

std::string MaskToBits(uint16_t mask) {
    return MaskBitsText(mask);
}

void AddTextToLog(clsAlmDBAccess& database, const std::string& callerAddress,
                  const std::string& text, UnitTime logTime) {
    // The failure is shown here and not returned, so the caller carries on without knowing that
    // the line was lost.
    if (auto added = database.AddLogDataToDatabase(callerAddress, text, logTime); !added.ok()) {
        ShowAlarmDatabaseFailure("AddlogDataToDatabase: ", added.error());
    }
}

void ShowAlarmDatabaseFailure(const std::string& doing, const mor::Error& error) {
    // The two texts are joined as they are, so the caller's text must bring its own separator.
    vb::MsgBox(doing + error.message, vb::vbOKOnly, {});
}

} // namespace mor::readerctl
