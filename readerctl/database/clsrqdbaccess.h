#pragma once
// The control's access object for one mobile unit's recording database (".rqb"): the images a
// vehicle's cameras took around an alarm, each with its sound (camera 99 rows carry sound
// alone), the unit's camera-title blocks, the call's identity and alarm record, and the
// operator's actions. The unit link records into it; playback, the image log and the version
// window read it back. Rows are kept in arrival order; a row's "ID" is also its bookmark.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"
#include "readerctl/core/FileSearchResults.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/database/DatabaseNotices.h"
#include "readerctl/database/StreamPosition.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

// One row of the stream as the readers hand it out.
struct RqStreamRecord {
    uint32_t time = 0; // UnitTime: seconds since 01/01/1960
    uint8_t flags = 0;
    int32_t cameraNumber = 0;
    int32_t ctIndex = 0;
    std::vector<uint8_t> serialText; // one CP1252 byte a character
    std::vector<uint8_t> imageData;
    int32_t id = 0;
    std::string vehicleId;
    uint8_t imageQuality = 0;
    std::vector<uint8_t> audioData; // 16-bit samples
};

// What a listing of the stream reads of each row.
struct RqListEntry {
    uint32_t time = 0;
    int32_t cameraNumber = 0;
    int32_t ctIndex = 0;
    int32_t id = 0;
};

// The operator's alarm record of a call.
struct RqAlarmRecord {
    uint32_t timeTriggered = 0;
    std::string timeReceived;
    std::string timeAck;
    std::string badgeId;
    std::string irNumber;
    std::string comment;
    int32_t alarmType = 0;
};

// A row's "Serial Text" as text: one CP1252 character a byte; no bytes and the single byte 0
// are no text.
std::string RqSerialTextOf(std::span<const uint8_t> bytes);

class clsrqdbaccess : public MobileUnitDatabase, public DatabaseNotices {
public:
    // Sum of (image bytes - 1) a file may take.
    static constexpr int64_t kImageBudget = 969932800;
    // Rows a stream may hold before an add is refused (the add at this count is the last).
    static constexpr int32_t kMaxRowsBeforeAdd = 32767;
    static constexpr int32_t kNoTitlesApplied = 9999999;
    static constexpr int32_t kAudioCamera = 99;

    clsrqdbaccess();
    ~clsrqdbaccess() override;
    clsrqdbaccess(const clsrqdbaccess&) = delete;
    clsrqdbaccess& operator=(const clsrqdbaccess&) = delete;

    int32_t CTIndexOfLastCamera = kNoTitlesApplied;

    // Events.
    std::function<void(float percent)> PositionAsPercentage;
    std::function<void()> PositionFilePlay;

    // ---- Life cycle ----
    // A new, empty database at dbName, built beside it and renamed over an old file (a
    // read-only old file too; one in use is refused): 0, or 1 (empty name: no message; else
    // the description in a message box, the old file as it was). Pending window messages run
    // once first (YieldToMessages, else the form kit's pump); a call made meanwhile on this
    // object returns 1 at once.
    int32_t CreateNewDatabase(const std::string& dbName) override;
    // Read-only opens hold the file exclusively; read-write ones record. 0, or the engine's
    // error number after "Error: " + its description in a message box.
    int32_t OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                         uint8_t& videoFormat, bool readOnly);
    int32_t OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                         bool readOnly) override;
    // The same for a file named by its native path (a program's argument): that very file,
    // never another spelling of its folder's name.
    int32_t CreateNewDatabaseFile(const std::filesystem::path& file);
    int32_t OpenDatabaseFile(const std::filesystem::path& file, const std::string& dbTableName,
                             bool readOnly);
    void CloseDatabase() override;
    bool IsOpen() const { return m_db.IsOpen(); }
    std::string FileName() const { return m_db.IsOpen() ? m_db.Name().string() : std::string(); }
    // -1 held exclusively (played elsewhere), 0 free, else the trial's error number. A missing
    // file: "Couldn't find <name>." and 0.
    int16_t IsCurDBExclusive(const std::string& dbName);
    // The engine converts the text to the property's type: 0 set, 1 failed.
    int32_t WriteDatabaseProperty(const std::string& propertyName, const std::string& value);
    void SetDatabaseProperty(const std::string& name, const std::string& value) override {
        (void)WriteDatabaseProperty(name, value);
    }

    // ---- Writing ----
    // The new row's ID, or -1: refused over the row or image limit (no message), or failed
    // ("Recording will stop. Error: ").
    int32_t AddToDatabase(const MobileUnitRow& row) override;
    // 0 stored, 1 failed (later rows keep the previous block).
    int32_t StoreCameraTitles(std::span<const uint8_t> titleData);
    int32_t AddCameraTitles(std::span<const uint8_t> data) override {
        return StoreCameraTitles(data);
    }
    // 0 found, 1 not found (titleData as it was) or failed.
    int32_t GetCameraTitles(int32_t index, std::vector<uint8_t>& titleData);
    // The unit's identity (`unit`) and the badge in a new RQAlarmInfo row; 0, or 1 after a
    // message.
    int16_t StoreCallInfo(const std::string& badge, const ConnectionRecordData& unit);
    void AddCallInfo(const std::string& badge) override {
        (void)StoreCallInfo(badge, Tables().ConnectionRecord);
    }
    // The alarm record, the unit's versions and then the actions; 0, or 1.
    int16_t AddAlarmSettings(const RqAlarmRecord& alarm, const std::vector<std::string>& actions,
                             const std::vector<std::string>& actionTimes,
                             const ConnectionRecordData& versions);
    // Elements 1 on (element 0 is not stored); 0, or 1 (earlier rows stay).
    int16_t AddActions(const std::vector<std::string>& actions,
                       const std::vector<std::string>& actionTimes);

    // ---- Reading ----
    // The row at the saved position, then a step forward (backward), wrapping at the ends: 0
    // read, 1 when the stream is empty or has no readable row. A damaged row is passed over,
    // logged. The backward read leaves the audio out.
    int32_t GetNextRecordFromDatabase(RqStreamRecord& record);
    int32_t GetPreviousRecordFromDatabase(RqStreamRecord& record);
    // The row of that ID, made the saved position: 0, or 1 (empty, no such row, damaged).
    int32_t GetImage(int32_t id, RqStreamRecord& record);
    // For listings: 0 read, -1 read and it was the last row, 2 stream empty, 1 failed.
    int32_t GetNextRQRecordFromDatabase(RqListEntry& entry);
    mor::Result<int32_t> CameraNumberPeek(int32_t& cameraNumber);
    // The saved row or one of the ten after (before) it of that camera: 0; else 1, the saved
    // position 11 rows on.
    mor::Result<int32_t> MoveToNextCamera(int32_t cameraNumber);
    mor::Result<int32_t> MoveToPreviousCamera(int32_t cameraNumber);
    // By percent position (0 to 100); failures ignored, no event.
    void SetPlayPosition(float value);
    mor::Result<void> DeleteCurrentRecord();
    // 0 read, 1 failed (an empty column is a failure).
    int16_t GetAlarmInfo(RqAlarmRecord& alarm);
    // The unit's identity into `unit` and the badge: 0, or 1 (no row, an empty column).
    int16_t GetDisplayInfo(std::string& badge, ConnectionRecordData& unit);
    // In stored order: 0, or 1 (no actions: the lists as they were).
    int16_t GetActions(std::vector<std::string>& actions, std::vector<std::string>& actionTimes);

    // ---- Searches ----
    // The results window made for each search, the folder of the search copies, the message
    // pump run after each copied row, and the shared results window of SearchByDate.
    std::function<std::unique_ptr<FileSearchResults>()> MakeResultsWindow;
    std::function<void()> YieldToMessages;
    std::function<void()> ShowSharedResults;
    void SetSearchFolder(std::string folder) { m_searchFolder = std::move(folder); }
    // `strSQL`: a SELECT over RecordStream alone (anything else is refused). The hits, by the
    // library's search text or alarm and event masks, go to a new results window, each under
    // its own ID; a row chosen there is handled by ItemClicked. Failures to run the SQL go to
    // the caller. A search asked for while one yields returns at once, logged.
    mor::Result<void> Search(const std::string& strSQL);
    // The rows from `startTime` on, read; the shared results window shown, nothing listed.
    mor::Result<void> SearchByDate(uint32_t startTime);
    // A hit chosen: the row of that ID is the next one read; raises PositionFilePlay.
    mor::Result<void> ItemClicked(int32_t id);
    FileSearchResults* ResultsWindow() const { return m_results.get(); }

    // Part of the state the tests look at.
    int64_t ImageBytesTotal() const { return m_imageBytesTotal; }
    void SetImageBudgetForTests(int64_t bytes) { m_imageBudget = bytes; }
    int32_t CurrentTitlesIndex() const { return m_currentTitlesIndex; }
    std::optional<dao::Bookmark> SavedPosition() const { return m_savedPosition; }

private:
    // `name` is the file's native name, or why there is none; `asGiven` how the caller named it.
    int32_t CreateNew(const mor::Result<std::string>& name, const std::string& asGiven);
    int32_t Open(const mor::Result<std::string>& name, const std::string& asGiven,
                 const std::string& dbTableName, uint8_t& videoFormat, bool readOnly);
    bool StreamEmpty() const;
    StreamPosition Position();
    void RaisePercent();
    // The row under `set`; false (logged) when a long value of it cannot be read.
    mor::Result<bool> ReadRow(const dao::Recordset& set, RqStreamRecord& record, bool withAudio);
    int32_t GetRecord(RqStreamRecord& record, bool forward);
    mor::Result<void> AddUnitIdentity(dao::Recordset& info, const ConnectionRecordData& unit);
    // Copies the query's rows (no images) with their own IDs into `copy`: 0, or 1 after
    // "createtempRS" + description.
    int32_t CreateTempRS(dao::Recordset& query, dao::Database& copy);

    dao::Database m_db;
    std::optional<dao::Recordset> m_streamSet;
    std::optional<dao::Recordset> m_titleSet;
    std::optional<dao::Bookmark> m_savedPosition;
    std::optional<dao::Recordset> m_searchSet;
    std::unique_ptr<FileSearchResults> m_results;
    std::string m_searchFolder;
    int32_t m_currentTitlesIndex = 1;
    int64_t m_imageBytesTotal = 0;
    int64_t m_imageBudget = kImageBudget;
    // Set while a search or a new file's making runs: each yields to the window messages.
    bool m_searching = false;
    bool m_creating = false;
};

} // namespace mor::readerctl
