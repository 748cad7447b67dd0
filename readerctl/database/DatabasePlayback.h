#pragma once
// Playing a recorder's recording database (".RDB"): opening it for play, the engine's record
// steps (one row a tick, wrapping at the ends), what the database object reports while it
// moves, and the database rows of the generic commands (go to an entry, a time, a position;
// search the recording).
//
// The database object is the control's one recording database member, shared with the record
// file.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/RecordSources.h"
#include "readerctl/core/SourceCommands.h"
#include "readerctl/database/clsDBAccess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mor::readerctl {

class ControlContext;

class DatabasePlayback {
public:
    DatabasePlayback(ControlContext& control, std::unique_ptr<clsDBAccess>& dbcls);

    // What the control lends: a stop of play (before a search) and a single step forward
    // (to draw the record a move landed on while play is stopped).
    std::function<void()> StopPlay;
    std::function<void()> StepOneFieldForward;
    // Custom 1 moves a mobile unit's recording too, when one is open.
    std::function<void(float percent)> SetMobilePlayPosition;
    // Hooks a new database object's search events to the control's windows.
    std::function<void(clsDBAccess&)> AttachWindows;
    // Makes each new database object (tests catch its messages).
    std::function<std::unique_ptr<clsDBAccess>()> MakeDatabase;

    // The ".RDB" branch of opening a file: the recording opened read-only and held, its video
    // format given back. 0, or 1 after the message that the file cannot be read.
    int16_t OpenRecorderDatabase(const std::string& fileName, uint8_t& videoFormat);
    // The recording being played, as opened; empty when none.
    const std::string& OpenFileName() const { return m_openFileName; }

    // One engine tick over the recording.
    RecordStepEnd ShowNextDatabaseRecord();
    RecordStepEnd ShowPreviousDatabaseRecord();

    // The database object's events.
    void dbcls_PositionAsPercentage(float percent);
    void dbcls_PositionFilePlay();

    // Custom 1, 122, 123 and 127 while a database is the source.
    SourceHandlers SourceCommands();

    // The engine's view of this source: the record steps, for the control's record sources.
    class Sources;

private:
    RecordStepEnd ShowRecord(bool forward);
    // Hooks the object's events to this player.
    void Attach(clsDBAccess& db);
    void Log(const std::string& line);

    ControlContext& m_control;
    std::unique_ptr<clsDBAccess>& m_dbcls;
    std::string m_openFileName;
};

// The record sources of the engine with a recording database played through `playback`.
class DatabasePlayback::Sources : public RecordSources {
public:
    explicit Sources(DatabasePlayback& playback) : m_playback(playback) {}
    RecordStepEnd NextRecord() override { return m_playback.ShowNextDatabaseRecord(); }
    RecordStepEnd PreviousRecord() override { return m_playback.ShowPreviousDatabaseRecord(); }

private:
    DatabasePlayback& m_playback;
};

} // namespace mor::readerctl
