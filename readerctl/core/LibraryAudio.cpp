/*
 * Opens, silences and closes the calling thread's wave output, and records the result in that
 * thread's AudioState, which playback code reads through Available. Create comes first, since
 * without an audio object Available stays false. Both off switches go through StopAndReset, which
 * also raises hold, and Release puts every field back to its default.
 */
#include "readerctl/core/LibraryAudio.h"

#include "platform/base/Format.h"
#include "platform/win/Warning.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"

namespace mor::readerctl {

void LibraryAudio::Create(ControlContext& control) {
    AudioState& state = AudioSlot::Write();
    auto audio = std::make_shared<clsAudio>();
    if (audio->Initialize_Audio() != 0) {
        // The device's own error goes to the log beside the event the container hears.
        const AudioError& error = audio->RaisedError();
        win::ReportWarning(Format("audio: error %d in %s: %s", error.number, error.source.c_str(),
                                  error.description.c_str()));
        // Also drops an audio object left by an earlier Create, so Available answers false.
        state = {};
        control.Raise().RecordingError(100, GetResText(TextId::AudioDeviceFailed));
        return;
    }
    audio->SetNumberOfBuffers(5);
    state.audio = std::move(audio);
    state.available = true;
    // -1 and not 1, because a unit's live sound plays only at -1.
    state.enabled = -1;
}

void LibraryAudio::Release() {
    AudioState& state = AudioSlot::Write();
    if (state.audio) {
        state.audio->Terminate_Audio();
    }
    state = {};
}

void LibraryAudio::EnableAudio(int16_t value) {
    AudioState& state = AudioSlot::Write();
    if (state.audio && value == 0) {
        StopAndReset();
    }
    // Switching back on does not clear hold: after 0 and then -1, hold stays true until
    // SetHold(false).
    state.enabled = value;
}

void LibraryAudio::SetAudioOff(bool off) {
    AudioSlot::Write().off = off;
    if (off && AudioSlot::Read().audio) {
        StopAndReset();
    }
}

void LibraryAudio::StopAndReset() {
    AudioState& state = AudioSlot::Write();
    if (state.audio) {
        state.audio->StopPlay();
        state.audio->ResetAudio();
    }
    // Set even without a device.
    state.hold = true;
}

void LibraryAudio::SetHold(bool hold) {
    AudioSlot::Write().hold = hold;
}

bool LibraryAudio::Available() {
    const AudioState& state = AudioSlot::Read();
    return state.audio != nullptr && state.available && state.enabled != 0;
}

} // namespace mor::readerctl
