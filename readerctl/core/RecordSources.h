#pragma once
// The sources the engine steps record by record rather than field by field: a recording
// database (SourceKind 3). Its readers belong to the database part of the control; until it is
// part of it, a step shows nothing. A mobile unit's recording in image-log mode (3), the alarm
// database (5) and server mode (4) are stepped by playback's MobilePlayback and AlarmPlayback.

#include <cstdint>

namespace mor::readerctl {

// How a record step ends play: it goes on; the single step is done (the record it looked at
// was the last); or the source could not be read (the step told the operator).
enum class RecordStepEnd : uint8_t { None = 0, SingleStepDone, ReadFailed };

class RecordSources {
public:
    virtual ~RecordSources() = default;

    // SourceKind 3.
    // The next or previous record of the recording database.
    virtual RecordStepEnd NextRecord() = 0;
    virtual RecordStepEnd PreviousRecord() = 0;
};

} // namespace mor::readerctl
