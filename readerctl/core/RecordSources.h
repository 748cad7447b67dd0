#pragma once
// The sources the engine steps record by record rather than field by field: a recording
// database or the image log (SourceKind 3). Their readers belong to the database part of the
// control; until it is part of it, a step shows nothing. The alarm database (5) and server
// mode (4) are stepped by playback's AlarmPlayback.

#include <cstdint>

namespace mor::readerctl {

// How a record step ends play: it goes on; the single step is done (the record it looked at
// was the last); or the source could not be read (the step told the operator).
enum class RecordStepEnd : uint8_t { None = 0, SingleStepDone, ReadFailed };

class RecordSources {
public:
    virtual ~RecordSources() = default;

    // SourceKind 3.
    virtual bool ImageLogMode() const { return false; }
    // The next image of the image log, with its sound queued when withAudio is true.
    virtual void NextImage(bool withAudio) { (void)withAudio; }
    virtual void PreviousImage() {}
    // The next or previous record of the recording database.
    virtual RecordStepEnd NextRecord() { return RecordStepEnd::None; }
    virtual RecordStepEnd PreviousRecord() { return RecordStepEnd::None; }
};

} // namespace mor::readerctl
