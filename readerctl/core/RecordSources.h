#pragma once
// The sources the engine steps record by record rather than field by field: a recording
// database or the image log (SourceKind 3), a remote viewer served in server mode (4) and an
// alarm database (5). Their readers belong to the database and calls parts of the control;
// until those are part of it, a step shows nothing.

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

    // SourceKind 4: one step for the remote viewer.
    virtual void ServeStep(bool forward) { (void)forward; }

    // SourceKind 5: 0 forward, -1 reverse.
    virtual void AlarmStep(int direction) { (void)direction; }
};

} // namespace mor::readerctl
