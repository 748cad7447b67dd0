/*
 * Holds the checks that the wave output devices share, the recording device for tests and the
 * choice of the device to open. Prepare, Unprepare and Write first consult the planned failures,
 * then check the header, and leave the queue itself to the device's Queue and Queued. Notify
 * reports to the one callback kept by Attach, so a device attaches before its first message and
 * detaches after its last. OpenDefaultWaveOut prefers the factory set under g_factoryLock and
 * falls back to MOR_WAVE_OUT.
 */
#include "platform/win/WaveOut.h"

#include "platform/win/Warning.h"
#include "platform/win/WaveOutPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace mor::win {

uint32_t WaveOut::Prepare(WaveHdr* header) {
    // Asked before the null check, so a call with a null header also uses up one step of a plan.
    if (const uint32_t planned = PlannedFailure(WaveOutCall::Prepare)) {
        return planned;
    }
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    header->prepared = true;
    return MMSYSERR_NOERROR;
}

uint32_t WaveOut::Unprepare(WaveHdr* header) {
    if (const uint32_t planned = PlannedFailure(WaveOutCall::Unprepare)) {
        return planned;
    }
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // The caller may release the data once this succeeds, so a header the device still holds is
    // refused and stays prepared. A header that was never prepared passes.
    if (Queued(header)) {
        return WAVERR_STILLPLAYING;
    }
    header->prepared = false;
    return MMSYSERR_NOERROR;
}

uint32_t WaveOut::Write(WaveHdr* header) {
    if (const uint32_t planned = PlannedFailure(WaveOutCall::Write)) {
        return planned;
    }
    if (header == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    // Write leaves the prepared mark set, so a header that came back can be written again without
    // another Prepare.
    if (!header->prepared) {
        return WAVERR_UNPREPARED;
    }
    return Queue(header);
}

void WaveOut::Attach(WaveOutProc callback, uintptr_t instance) {
    m_callback = callback;
    m_instance = instance;
}

// Runs the callback on the calling thread. The device's own address serves as the handle, and
// parameter 2 is always 0.
void WaveOut::Notify(uint32_t message, uintptr_t param1) {
    if (m_callback) {
        m_callback(reinterpret_cast<uintptr_t>(this), message, m_instance, param1, 0);
    }
}

void WaveOut::PlanFailure(WaveOutCall call, int nth, uint32_t code) {
    std::lock_guard lock(m_planLock);
    // An nth of 0 or less counts as 1, the next call, so a stored countdown starts at 1 or more.
    m_planned.push_back(Planned{call, std::max(nth, 1), code});
}

// Each plan for this call counts down by one, and the one reaching 0 supplies the code. With nth =
// 2 the first call takes the countdown from 2 to 1 and succeeds, the second takes it to 0 and
// fails. If two plans fall due together, the later one in the list gives the code and both are
// removed.
uint32_t WaveOut::PlannedFailure(WaveOutCall call) {
    std::lock_guard lock(m_planLock);
    uint32_t code = MMSYSERR_NOERROR;
    for (Planned& p : m_planned) {
        if (p.call == call && --p.countdown == 0) {
            code = p.code;
        }
    }
    std::erase_if(m_planned, [](const Planned& p) { return p.countdown <= 0; });
    return code;
}

std::string WaveOutErrorText(uint32_t code) {
    switch (code) {
    case MMSYSERR_NOERROR:
        return "The command completed.";
    case MMSYSERR_ERROR:
        return "The sound device reported an error it did not name.";
    case MMSYSERR_BADDEVICEID:
        return "The sound device named does not exist.";
    case MMSYSERR_ALLOCATED:
        return "The sound device is in use by another program.";
    case MMSYSERR_INVALHANDLE:
        return "The sound device is not open.";
    case MMSYSERR_NODRIVER:
        return "No sound driver is installed.";
    case MMSYSERR_NOMEM:
        return "There is not enough memory for the sound device.";
    case MMSYSERR_INVALPARAM:
        return "A parameter given to the sound device is not valid.";
    case WAVERR_STILLPLAYING:
        return "The buffer is still playing.";
    case WAVERR_UNPREPARED:
        return "The buffer was not prepared.";
    default:
        // Keeps the number for codes without a text here: 8 gives "Sound device error 8."
        return "Sound device error " + std::to_string(code) + ".";
    }
}

namespace {

// Leaves Paces() at false, so the player's own waiting makes a buffer last as long as its sound
// would.
class SilentSink final : public PlaybackSink {
public:
    uint32_t Start() override { return MMSYSERR_NOERROR; }
    void Play(std::span<const uint8_t>) override {}
};

// Never attaches a callback, so no message is sent. Prepare and Unprepare still work on headers,
// since the base class handles them and Queued is false.
class RefusingWaveOut final : public WaveOut {
public:
    uint32_t Open(WaveOutProc, uintptr_t) override { return MMSYSERR_NODRIVER; }
    uint32_t Pause() override { return MMSYSERR_INVALHANDLE; }
    uint32_t Restart() override { return MMSYSERR_INVALHANDLE; }
    uint32_t Reset() override { return MMSYSERR_INVALHANDLE; }
    uint32_t Close() override { return MMSYSERR_INVALHANDLE; }

protected:
    uint32_t Queue(WaveHdr*) override { return MMSYSERR_INVALHANDLE; }
    bool Queued(const WaveHdr*) override { return false; }
};

std::mutex g_factoryLock;
WaveOutFactory g_factory;

} // namespace

std::unique_ptr<WaveOut> MakeSilentWaveOut() {
    return std::make_unique<WaveOutPlayer>(std::make_unique<SilentSink>());
}

std::unique_ptr<WaveOut> MakeRefusingWaveOut() {
    return std::make_unique<RefusingWaveOut>();
}

uint32_t RecordingWaveOut::Open(WaveOutProc callback, uintptr_t instance) {
    if (refuseOpen != MMSYSERR_NOERROR) {
        return refuseOpen;
    }
    // A second Open without a Close in between is refused, so the first callback stays in place.
    if (callback == nullptr || Attached()) {
        return MMSYSERR_INVALPARAM;
    }
    Attach(callback, instance);
    // The callback hears WOM_OPEN on the caller's thread, before Open returns.
    Notify(WOM_OPEN);
    return MMSYSERR_NOERROR;
}

uint32_t RecordingWaveOut::Pause() {
    // The flag records the last request even when the device is closed, and it does not hold
    // Finish back.
    m_paused = true;
    return IsOpen() ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t RecordingWaveOut::Restart() {
    m_paused = false;
    return IsOpen() ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t RecordingWaveOut::Reset() {
    // The count is taken before the first callback runs. A buffer that the callback writes again
    // during the reset therefore stays pending instead of keeping the loop going.
    Finish(static_cast<int>(m_pending.size()));
    return IsOpen() ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

uint32_t RecordingWaveOut::Close() {
    if (!IsOpen()) {
        return MMSYSERR_INVALHANDLE;
    }
    Reset();
    // Must come before Detach, because Notify does nothing once the callback is gone.
    Notify(WOM_CLOSE);
    Detach();
    return MMSYSERR_NOERROR;
}

int RecordingWaveOut::Finish(int count) {
    int done = 0;
    while (done < count && !m_pending.empty()) {
        WaveHdr* header = m_pending.front();
        // Taken out before the callback runs, so that the callback can unprepare this header or
        // write it again; while it was pending, Unprepare would answer WAVERR_STILLPLAYING.
        m_pending.erase(m_pending.begin());
        Notify(WOM_DONE, reinterpret_cast<uintptr_t>(header));
        ++done;
    }
    return done;
}

std::vector<const WaveHdr*> RecordingWaveOut::Pending() const {
    return {m_pending.begin(), m_pending.end()};
}

uint32_t RecordingWaveOut::Queue(WaveHdr* header) {
    if (!IsOpen()) {
        return MMSYSERR_INVALHANDLE;
    }
    m_pending.push_back(header);
    // The bytes are copied, so Written() stays valid after the caller reuses its buffer, while
    // m_pending keeps only the header's pointer.
    m_written.insert(m_written.end(), header->data, header->data + header->length);
    ++m_writes;
    return MMSYSERR_NOERROR;
}

bool RecordingWaveOut::Queued(const WaveHdr* header) {
    return std::find(m_pending.begin(), m_pending.end(), header) != m_pending.end();
}

// An empty factory brings back the choice by MOR_WAVE_OUT. A test can pass the returned one back
// in to restore what was set before.
WaveOutFactory SetWaveOutFactory(WaveOutFactory factory) {
    std::lock_guard lock(g_factoryLock);
    WaveOutFactory previous = std::move(g_factory);
    g_factory = std::move(factory);
    return previous;
}

std::unique_ptr<WaveOut> MakeWaveOut(const std::string& choice) {
    const std::string_view c = choice;
    if (c.empty() || c == "silent") {
        return MakeSilentWaveOut();
    }
    if (c == "none") {
        return MakeRefusingWaveOut();
    }
    if (c == "alsa") {
        return MakeAlsaWaveOut("default");
    }
    // Something must follow the colon: "alsa:hw" opens the device "hw", while "alsa:" alone has
    // size 5 and falls through to null. The "wav:" prefix works the same way with size 4.
    if (c.starts_with("alsa:") && c.size() > 5) {
        return MakeAlsaWaveOut(std::string(c.substr(5)));
    }
    if (c.starts_with("wav:") && c.size() > 4) {
        return MakeWaveFileWaveOut(std::string(c.substr(4)));
    }
    return nullptr;
}

std::unique_ptr<WaveOut> OpenDefaultWaveOut() {
    {
        std::lock_guard lock(g_factoryLock);
        if (g_factory) {
            // Runs with g_factoryLock held, so a factory must not call SetWaveOutFactory or
            // OpenDefaultWaveOut itself. Its result is returned as it is, even when null.
            return g_factory();
        }
    }
    const char* choice = std::getenv("MOR_WAVE_OUT");
    std::unique_ptr<WaveOut> device = MakeWaveOut(choice ? choice : "");
    if (!device) {
        // Here choice is not null: an unset variable is passed on as the empty string, which gives
        // the silent device.
        ReportWarning(std::string("MOR_WAVE_OUT=\"") + choice +
                      "\" names no wave output (silent, none, alsa[:device], wav:PATH); "
                      "the silent device plays");
        device = MakeSilentWaveOut();
    }
    return device;
}

} // namespace mor::win
