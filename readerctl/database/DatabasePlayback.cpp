/*
 * Plays a recording database through the control, one record a step. OpenRecorderDatabase opens a
 * new database object, hooks its events and puts it into the member shared with the record file.
 * ShowRecord then moves through that object in either direction and passes the titles, flags, text
 * and image it reads to the display and the container. The command handlers move the position or
 * start a search on the same object, and its events come back through the two dbcls_ methods.
 */
#include "readerctl/database/DatabasePlayback.h"

#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/RecordStreamQuery.h"

#include <cmath>

namespace mor::readerctl {

namespace {

constexpr int kCameras = 32;

} // namespace

DatabasePlayback::DatabasePlayback(ControlContext& control, std::unique_ptr<clsDBAccess>& dbcls)
    : m_control(control), m_dbcls(dbcls) {}

void DatabasePlayback::Log(const std::string& line) {
    win::ReportWarning("recording '" + m_openFileName + "': " + line);
}

void DatabasePlayback::Attach(clsDBAccess& db) {
    // These callbacks hold a bare this, so the player must still exist whenever the database
    // object raises one.
    db.PositionAsPercentage = [this](float percent) { dbcls_PositionAsPercentage(percent); };
    db.PositionFilePlay = [this] { dbcls_PositionFilePlay(); };
    // Rows passed over go to the control's log with the steps' own lines.
    db.SetLog([](const std::string& line) { win::ReportWarning(line); });
    if (AttachWindows) {
        AttachWindows(db);
    }
}

int16_t DatabasePlayback::OpenRecorderDatabase(const std::string& fileName, uint8_t& videoFormat) {
    m_control.CloseMemberWindow("frmATMText");
    // The object of an earlier recording goes first: a file is held while it is open.
    if (m_dbcls) {
        (void)m_dbcls->CloseDatabase();
        m_dbcls.reset();
    }
    std::unique_ptr<clsDBAccess> db =
        MakeDatabase ? MakeDatabase() : std::make_unique<clsDBAccess>();
    // The new object stays in a local until the open succeeds. The earlier recording is already
    // closed by then, so a failure leaves m_dbcls empty, and a later record step ends as a failed
    // read.
    if (db->OpenDatabase(fileName, "RecordStream", videoFormat, true) != 0) {
        vb::MsgBox(GetResText(TextId::ProblemReadingFile) + "\r\n" +
                       GetResText(TextId::NotWaveletData),
                   vb::vbExclamation, GetResText(TextId::Message));
        return 1;
    }
    // The events are hooked after the open, so nothing raised while opening reaches the control
    // through them.
    Attach(*db);
    m_dbcls = std::move(db);
    m_openFileName = fileName;
    m_control.Raise().GenericStringDataCommand(ContainerData::DatabaseKind, "", 1, 0, 0);
    // The state is copied, changed and set back whole, which keeps its other fields. Command 127
    // tests rdbSource before it searches.
    SourceState source = m_control.Source();
    source.rdbSource = true;
    m_control.SetSource(source);
    return 0;
}

RecordStepEnd DatabasePlayback::ShowNextDatabaseRecord() {
    return ShowRecord(true);
}

RecordStepEnd DatabasePlayback::ShowPreviousDatabaseRecord() {
    return ShowRecord(false);
}

// Shared by both directions. In single view it first moves to a record of the chosen camera, then
// reads; otherwise it reads the next or previous record of whatever camera. Titles are brought up
// to date before the camera is tested, so a record that is not shown can still change them.
RecordStepEnd DatabasePlayback::ShowRecord(bool forward) {
    ScreenLayoutState& layout = m_control.Display().Layout();
    const bool singleView = layout.SingleView == 1;
    if (singleView && m_dbcls) {
        // At most 11 rows a tick; the next tick searches on from where this one ended.
        const auto camera = m_control.StoredProperty("PlayCamera").ToLong();
        // A stored value that is not a number selects camera 0.
        const int32_t playCamera = camera.ok() ? camera.value() : 0;
        const auto found = forward ? m_dbcls->MoveToNextCamera(playCamera)
                                   : m_dbcls->MoveToPreviousCamera(playCamera);
        // Neither a failed move nor a camera not found yet brings up a message; the tick just ends
        // with nothing read or drawn.
        if (!found.ok() || found.value() != 0) {
            return RecordStepEnd::None;
        }
    }
    StreamRecord record;
    // A missing database counts as a failed read. The return below therefore also guards the uses
    // of m_dbcls further down.
    const int32_t read = !m_dbcls  ? 1
                         : forward ? m_dbcls->GetNextRecordFromDatabase(record)
                                   : m_dbcls->GetPreviousRecordFromDatabase(record);
    if (read != 0) {
        vb::MsgBox(GetResText(TextId::ErrorReadingFromFile), vb::vbExclamation,
                   GetResText(TextId::Message));
        return RecordStepEnd::ReadFailed;
    }
    // From here on a step that fails does not end the tick.
    if (record.ctIndex != m_dbcls->CTIndexOfLastCamera) {
        // Titles are read again only when the record refers to another title row: a run of records
        // with the same ctIndex loads them once.
        std::vector<uint8_t> titles;
        m_dbcls->GetCameraTitles(record.ctIndex, titles);
        SetCameraTitles(titles, m_control.CameraTitles());
        m_control.Display().DrawCameraNumber(layout.ScreenMode);
        m_dbcls->CTIndexOfLastCamera = record.ctIndex;
    }
    // Worked out before the camera tests, so that a single step ends even when its record is
    // passed over.
    const RecordStepEnd end =
        CurrentPlay().stopAfterStep ? RecordStepEnd::SingleStepDone : RecordStepEnd::None;
    // The number becomes a uint8_t and an array index below, so it must be tested while still
    // wide: 256 would narrow to camera 0.
    if (record.cameraNumber < 0 || record.cameraNumber >= kCameras) {
        // A camera the file should not hold: passed over like a camera not on the screen.
        Log("a record of camera " + std::to_string(record.cameraNumber) + " passed over");
        return end;
    }
    const uint8_t camera = uint8_t(record.cameraNumber);
    if (singleView) {
        // Single view draws in cell 0, whatever cell the camera has in the other layouts.
        layout.ShownCell = 0;
    } else {
        if (layout.CellOfCamera[camera] == kCameraNotShown) {
            return end;
        }
        layout.ShownCell = layout.CellOfCamera[camera];
    }
    layout.ShownFieldTime = record.time;
    // Bits 6 and 7 go to the event flags, bits 4 and 5 to WaveletInfo below. Flags of 0x90 give 2
    // here and 1 there.
    m_control.Display().DrawEventFlags(camera, uint8_t((record.flags & 0xC0) >> 6));
    layout.FieldLength = int32_t(record.imageData.size());
    layout.ShownCamera = camera;
    const std::string text = SerialTextOf(record.serialText);
    // Cameras count from 0 in the record and from 1 in the text, so camera 0 is told as "Cam 1:>
    // ".
    if (!text.empty()) {
        m_control.Raise().GenericStringCommand(ContainerText::FieldText,
                                               "Cam " + std::to_string(camera + 1) + ":> " + text);
    }
    if (StoredFlag(m_control, "WaveletInfoEnable", false)) {
        m_control.Raise().WaveletInfo(
            com::Variant::Bytes(record.imageData), int16_t(camera),
            m_control.CameraTitles()[camera], text, GeneralDateText(record.time),
            int16_t(m_control.Source().isPal ? 0 : 1), int16_t((record.flags & 0x30) >> 4), 0, 0);
    }
    if (StoredFlag(m_control, "WaveletDisplayEnable", true)) {
        m_control.Display().DrawWaveletField(record.imageData, "", 0);
    }
    return end;
}

void DatabasePlayback::dbcls_PositionAsPercentage(float percent) {
    // In the default rounding mode a half goes to the even number: 2.5 is reported as 2 and 3.5 as
    // 4.
    m_control.Raise().New2MBBlockLoaded(int32_t(std::nearbyint(percent)), 0, 0);
}

// After a move the old picture is cleared and the layout drawn again before the container is told.
void DatabasePlayback::dbcls_PositionFilePlay() {
    m_control.Picture1().Cls();
    m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
    m_control.Raise().GenericStringCommand(ContainerText::PlayPositioned, "");
    // While playing, the next tick draws the new position. When stopped no tick comes, so one step
    // is made here.
    if (!CurrentPlay().playing && StepOneFieldForward) {
        StepOneFieldForward();
    }
}

SourceHandlers DatabasePlayback::SourceCommands() {
    constexpr CommandSource kDatabase = CommandSource::Database;
    return {
        // An entry of the table: a position in percent of the recording.
        {1, kDatabase,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             // The two moves are independent: the mobile recording is moved even when no recorder
             // database is open.
             if (m_dbcls) {
                 m_dbcls->SetPlayPosition(float(call.param1));
             }
             if (SetMobilePlayPosition) {
                 SetMobilePlayPosition(float(call.param1));
             }
             return 0;
         }},
        // A time (UnitTime, unsigned): the nearest record.
        {122, kDatabase,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             // With a second parameter other than 0 the command does nothing and still returns 0,
             // as command 123 does too.
             if (call.param2 == 0 && m_dbcls) {
                 m_dbcls->GotoTimeSearch(uint32_t(call.param1));
             }
             return 0;
         }},
        // A position of 65,536 steps.
        {123, kDatabase,
         [this](ControlContext&, const CommandCall& call) -> Result<int32_t> {
             if (call.param2 == 0 && m_dbcls) {
                 m_dbcls->SetPlayPercentage(call.param1);
             }
             return 0;
         }},
        // The search of the recording between two times, with the search settings of the
        // cameras and the text.
        {127, kDatabase,
         [this](ControlContext& control, const CommandCall& call) -> Result<int32_t> {
             // A reference into the shared tables: the two times stay there after the command,
             // even when no search follows.
             SearchParameters& search = Tables().Search;
             search.SearchStartTime = UnitTime(uint32_t(call.param1));
             search.SearchStopTime = UnitTime(uint32_t(call.param2));
             // Play is stopped and the display cleared before the source is tested, so both happen
             // for any source that reaches this handler.
             if (StopPlay) {
                 StopPlay();
             }
             control.Raise().GenericCommand(ContainerCommand::DisplayCleared);
             // Only a recorder's database is searched here.
             if (!control.Source().rdbSource || !m_dbcls) {
                 return 0;
             }
             const RecordStreamQuery query = BuildRecordStreamQuery(search);
             const RecordSearchSettings settings{
                 search.SearchText, uint16_t(search.SearchMask16), uint16_t(search.EventMask16),
                 uint16_t(search.SearchMask32), uint16_t(search.EventMask32)};
             auto searched = m_dbcls->Search(query.text, settings, query.params);
             // A failed search becomes the command's own error; the other handlers here return 0
             // whatever happens.
             if (!searched.ok()) {
                 return searched.error();
             }
             return 0;
         }},
    };
}

} // namespace mor::readerctl
