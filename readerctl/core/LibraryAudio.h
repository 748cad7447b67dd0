#pragma once
// The library's audio output, made when a control starts and closed when it ends; the one
// writer of AudioState.

#include <cstdint>

namespace mor::readerctl {

class ControlContext;

class LibraryAudio {
public:
    // Opens the wave output with five buffers in use. A device that refuses leaves no audio
    // object, and the container hears RecordingError 100 (text 6390).
    static void Create(ControlContext& control);
    // Closes the device; every queued buffer comes back first.
    static void Release();

    // The container's switch: 0 stops the sound at once and holds unit sound back; the value
    // is kept whatever it is.
    static void EnableAudio(int16_t value);
    // The image menu's switch; switching off stops the sound at once.
    static void SetAudioOff(bool off);
    // Stops the output and drops what is queued; unit sound is held back until play is in step.
    static void StopAndReset();
    static void SetHold(bool hold);
    // Recorded sound may play: the output exists and is enabled.
    static bool Available();
};

} // namespace mor::readerctl
