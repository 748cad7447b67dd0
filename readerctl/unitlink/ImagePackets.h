#pragma once
// Image packets and unit audio: the images a unit sends, live or recorded, one wavelet field of
// one camera each (101/0, 101/100, 110/5), the same with a trailer, a till text and sound
// (101/102), and the audio replies (111/0).
//
// A packet is read whole before anything changes: every offset and length it carries (the
// field's words, L, T, X and A) must lie inside the payload and its camera must be 0-31, else
// it is dropped with a line in the log, the request it answered ends and nothing is drawn. A
// good packet keeps the layout, the disk view and the clip start in step with the stream, goes
// into the record file, the export and the mobile unit's database, raises WaveletInfo and is
// drawn in its camera's cell. Message boxes wait until the packet's changes are done.

#include "platform/base/Result.h"
#include "readerctl/core/BrowseWindows.h"
#include "readerctl/core/ExportWindow.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/TextIds.h"
#include "readerctl/core/UnitImageRecording.h"
#include "readerctl/unitlink/UnitAudio.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

class ControlContext;
class MobileUnitDatabase;
class UnitLink;

// ---- The packets' layouts ----------------------------------------------------------------------

enum class ImageForm : uint8_t {
    None = 0,
    Plain,     // 101/0, 101/100, 110/5: the header shifted by the unit's kind
    WithAudio, // 101/102
};

// Where the plain packet's header fields sit: 0 for a unit of kind 0 (16-bit block numbers), 3
// for the units of several disks ('p', 'P', '!'), 2 for every other kind. The form with audio
// always takes 2.
size_t HeaderBase(uint8_t unitKind);

// A packet checked whole: the header's values and where each part lies in the payload.
struct ImagePacketParts {
    uint8_t videoStandard = 0;
    uint8_t fieldNumber = 0;
    int32_t block = 0;
    uint32_t unitTime = 0;
    uint8_t flags = 0;
    // The field; none in a packet with audio whose L is 0.
    bool hasField = false;
    uint8_t camera = 0;
    size_t fieldOffset = 0;
    size_t fieldBytes = 0; // the header's words times 4
    // The till text, at most 500 characters; textBytes 0: none.
    size_t textOffset = 0;
    size_t textBytes = 0;
    // Form with audio: the trailer and the mu-law.
    size_t trailerOffset = 0;
    size_t trailerBytes = 0;
    size_t audioOffset = 0;
    size_t audioBytes = 0;
};

// Reads and checks a packet; the error names the field and the offsets that do not fit.
Result<ImagePacketParts> ReadImagePacket(std::span<const uint8_t> data, ImageForm form,
                                         uint8_t unitKind);

// The trailer of a packet with audio, by its kind byte.
struct ImageTrailer {
    uint8_t kind = 0;
    // 'p', 'P', '!': the disk the unit records on and its block there.
    bool hasDisk = false;
    uint8_t disk = 0;
    uint32_t block = 0;
    // '@': the vehicle identity (15 characters as they are, zero bytes included) and the image
    // quality.
    bool hasVehicle = false;
    std::string vehicleId;
    uint8_t quality = 0;
};
// A trailer shorter than its kind needs carries nothing: its values are not read.
ImageTrailer ReadTrailerBytes(std::span<const uint8_t> trailer);

// The audio reply (111/0): byte 0 not 0, no further audio; A at 1; A mu-law bytes from 3.
struct AudioReplyParts {
    bool noMoreAudio = false;
    size_t audioOffset = 3;
    size_t audioBytes = 0;
};
Result<AudioReplyParts> ReadAudioReply(std::span<const uint8_t> data);

// ---- What the handler asks of the control ------------------------------------------------------

class LiveImageControl {
public:
    virtual ~LiveImageControl() = default;

    // The control's video standard: 0 PAL, 1 NTSC, another value while none is known.
    virtual uint8_t VideoStandardCode() const = 0;
    // The stream's standard differs from the control's: the control takes it and lays the
    // screen out again (Full_Screen_Mode 1, Multi_Screen_Mode 30).
    virtual void TakeVideoStandard(uint8_t code) = 0;
    // The camera of the one-camera layout.
    virtual int32_t PlayCamera() const = 0;
    // WaveletInfo carries the disk, the block and the field (Custom 154).
    virtual bool ReportBlockAndField() const = 0;
    // The disk view's play pointer put on an entry: its play cycle (DiskViewState) starts again.
    virtual void PositionPlayPointer(int32_t entry) = 0;
    // The unit has no more recorded data: play ends, not paused, its marker at the end.
    virtual void EndOfPlay() = 0;
    // One field forward or back for the current source (a picked search hit is brought up).
    virtual void StepOneField(bool forward) = 0;
    // The ATM/POS text log and the disk view; the record file; the export window.
    virtual BrowseWindows& Browse() = 0;
    virtual UnitImageRecording& Recording() = 0;
    virtual ExportWindow& Export() = 0;
    // A warning box; the handler calls it once the packet's changes are done.
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};

// ---- The handler -------------------------------------------------------------------------------

class ImagePackets {
public:
    ImagePackets(ControlContext& control, UnitLink& link, LiveImageControl& host);

    // 101/0, 101/100, 110/5, and the image of a packet with audio. store: the image may go
    // into the mobile unit's database. Returns true: every path ends the request.
    bool HandleImagePacket(std::span<const uint8_t> data, ImageForm form, bool store,
                           const std::string& vehicleId, uint8_t quality);
    // 101/102: its sound, its trailer, then its image (none when L is 0).
    bool HandleImageAudioPacket(std::span<const uint8_t> data, bool store);
    // 111/0.
    void HandleAudioReply(std::span<const uint8_t> data);
    // The disk view's position of a block; 0 when the view has none.
    static int32_t BlockPosition(uint32_t block);

    // The block last reported to the container; -1 forgets it.
    int32_t LastBlockShown = -1;
    // The time of the last image, and the cell it was drawn in.
    uint32_t ImageTime = 0;
    uint8_t CurrentCell = 0;
    // The field of the last image, as the databases keep it and the display decodes it.
    const std::vector<uint8_t>& Field() const { return m_field; }
    UnitAudio& Audio() { return m_audio; }

private:
    void Handle(std::span<const uint8_t> data, const ImagePacketParts& parts, bool store,
                const std::string& vehicleId, uint8_t quality);
    // The trailer's disk and record marker; its vehicle identity and quality.
    void ReadImageTrailer(const ImageTrailer& trailer);
    void Drop(std::string_view what, const std::string& why);
    // The recording steps.
    void RecordImage(const ImagePacketParts& parts, const std::string& text, bool single);
    void ExportImage(const ImagePacketParts& parts, const std::string& vehicleId, uint8_t quality);
    enum class RowCondition : uint8_t { None = 0, Plain, Export, OffScreen };
    void StoreMobileRow(const ImagePacketParts& parts, bool store, RowCondition condition,
                        const std::string& vehicleId, uint8_t quality);
    bool AddRow(MobileUnitDatabase& database, const ImagePacketParts& parts,
                const std::string& vehicleId, uint8_t quality);
    static void MarkVideoFormat(MobileUnitDatabase& database, uint8_t videoStandard);
    void RefuseMobileRow();
    // Shows the message a packet left, once, after its changes.
    void ShowPendingMessage();

    ControlContext& m_control;
    UnitLink& m_link;
    LiveImageControl& m_host;
    UnitAudio m_audio;
    std::vector<uint8_t> m_field;
    std::vector<uint8_t> m_samples;
    std::optional<TextId> m_pendingMessage;
    bool m_messageShowing = false;
};

} // namespace mor::readerctl
