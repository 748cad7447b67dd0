#pragma once
// The library's audio output, made when a control starts and closed when it ends; the one
// writer of AudioState.

namespace mor::readerctl {

class ControlContext;

class LibraryAudio {
public:
    // Opens the wave output with five buffers in use. A device that refuses leaves no audio
    // object, and the container hears RecordingError 100 (text 6390).
    static void Create(ControlContext& control);
    // Closes the device; every queued buffer comes back first.
    static void Release();
};

} // namespace mor::readerctl
