#pragma once
// The requests the control sends to a connected unit, as the engine sees them: whether one is
// outstanding, its time-out, the packets, and the pending flags the command entries set and the
// engine's tick sends one at a time. The flags and their parameters are kept here; the unit
// link builds and sends the packets. This base sends nothing and never has a request
// outstanding: it stands in where no unit link is attached.

#include "readerctl/core/OwnedState.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace mor::readerctl {

// A request waiting for the engine's tick; each is sent once and then cleared.
enum class RequestFlag : uint8_t {
    None = 0,
    // Rows of the request phase, in their order of priority.
    Reserved193,        // a row of its own that nothing raises and no packet form answers
    Bandwidth192,       // the chunk delay and size a unit with several disks sends at
    DiskList148,        // the disks of a unit with several
    DiskHeaders101,     // the disk's mini headers; dropped on a slow link without clip recording
    SlowLinkStep188,    // the next images over a slow mobile link
    MenuBlockUpload139, // the staged menu block, written to the unit
    MenuBlock137,       // 20 ms
    MenuBlock137Slow,   // 3 s, the same code
    KeyCode143,
    UnitText144, // an ATM/POS text, with its camera and event
    Ptz142,      // the short dome message
    PtzTrack190, // the track dome message
    BlockRange165,
    BlockRange162,
    LogRange156,
    DiskRequest157, // the disk request of type 7
    EraseDisk164,
    Wallet169,
    SearchProgress134, // how far the unit's search is
    SearchCancel134,   // the unit's search stops
    UnitAudio168,
    BlockRange173,
    ReadUnitDate174,
    SetUnitDate175,
    UnitOption183,
    // Rows of the unit step.
    LiveLookIn114,
    PlaybackMode115,
    Status171,
    CameraTitles102,
    AlarmSearch149,
    EventSearch, // 126, or 128 while MoreResults is set
    GoToTime122,
    PlayPosition123,
    Quality121,
    CameraMask106,
    // Not a request: the event search asks for more results (128 instead of 126).
    MoreResults,
    Count,
};

struct RequestParams {
    int32_t param1 = 0;
    int32_t param2 = 0;
};

class UnitRequests {
public:
    virtual ~UnitRequests() = default;

    // A request is outstanding: no other goes out until its reply or its time-out.
    virtual bool RequestPending() const = 0;
    // The link is making its connection: the engine's tick does nothing until it is made.
    virtual bool BusyConnecting() const = 0;
    // Starts the time-out of the request about to be sent and marks it outstanding.
    virtual void ArmRequestTimeout(int32_t intervalMs) = 0;
    // The same without emptying the socket's input first: a reply to an earlier request (a
    // page of search results) may be on its way and is kept.
    virtual void ArmReplyWait(int32_t intervalMs) = 0;
    virtual void SendUnitCommand(int16_t code, int32_t param1, int32_t param2) = 0;
    // The next-field request: kForward or kReverse.
    virtual void SendPreparedRequest(int16_t direction) = 0;
    static constexpr int16_t kForward = -1;
    static constexpr int16_t kReverse = 0;
    virtual void SendDiscoveryRequest() = 0;

    // Arms the time-out of a request to a unit of this kind: a mobile unit that asked for long
    // time-outs gets 30 s for every request of a second or more.
    void Arm(int32_t intervalMs, uint8_t unitKind) {
        if (unitKind == kMobileUnitKind && LongTimeoutUnit && intervalMs >= 1'000) {
            intervalMs = kLongTimeoutMs;
        }
        ArmRequestTimeout(intervalMs);
    }
    static constexpr int32_t kLongTimeoutMs = 30'000;

    // The pending flags, with the parameters the command entry stored for the request.
    bool IsSet(RequestFlag flag) const { return m_flags.test(Index(flag)); }
    void Set(RequestFlag flag, RequestParams params = {}) {
        m_flags.set(Index(flag));
        m_params[Index(flag)] = params;
    }
    void Clear(RequestFlag flag) { m_flags.reset(Index(flag)); }
    RequestParams Params(RequestFlag flag) const { return m_params[Index(flag)]; }

    // What the link tells the engine about the unit.
    // Set by the connection reply of a mobile unit that asked for long time-outs.
    bool LongTimeoutUnit = false;
    // A ".60D" clip recording runs.
    bool Recording60D = false;
    // The disk map has not been asked for yet (request 101 at the first fast tick); the link
    // raises it when a connection made from a stored address or a dial-up needs the map.
    bool DiskMapWanted = false;
    // A wait box shows while the disk map is built.
    bool ShowDiskMapProgress = false;
    // First block of a clip recording: kClipWaitsForJump while it waits for its jump,
    // kClipTakesNextImage when the block of the next image is taken.
    int32_t ClipStartBlock = 0;
    static constexpr int32_t kClipTakesNextImage = 2'100'000'000;
    static constexpr int32_t kClipWaitsForJump = 2'100'000'001;
    // An image of `block` came: a clip that waited for its first block starts at this one,
    // and the disk's mini headers are asked for.
    void TakeClipStartBlock(int32_t block) {
        if (ClipStartBlock == kClipTakesNextImage) {
            ClipStartBlock = block;
            Set(RequestFlag::DiskHeaders101);
        }
    }
    // The unit has no further audio for now (its last audio reply said so, or it sent none):
    // the engine's audio step asks for images instead of audio. An image packet with audio
    // lowers it.
    bool NoMoreAudio = false;
    // The next search of the unit asks for alarms (request 149) rather than events (Custom
    // 152).
    bool AlarmSearch = false;
    // The two audio sizes request 168 carries beside the camera.
    int32_t RawAudioBytesMin = 0;
    int32_t RawAudioBytesMax = 0;

private:
    static size_t Index(RequestFlag flag) { return static_cast<size_t>(flag); }
    static constexpr size_t kFlags = static_cast<size_t>(RequestFlag::Count);
    std::bitset<kFlags> m_flags;
    std::array<RequestParams, kFlags> m_params{};
};

} // namespace mor::readerctl
