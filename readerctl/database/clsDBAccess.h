#pragma once
// The control's access object for one recording database (".rdb"): one file per recording,
// written while a unit's images arrive and read back for playback. Images are kept in arrival
// order in `RecordStream`, camera-title blocks in `Camera Titles` (looked up through CTIndex).
// The control makes a new object for every file it records into or plays.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"
#include "readerctl/core/FileSearchResults.h"
#include "readerctl/database/DatabaseNotices.h"
#include "readerctl/database/StreamPosition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

// One recorded image as the readers hand it out.
struct StreamRecord {
    uint32_t time = 0; // UnitTime: seconds since 01/01/1960
    uint8_t flags = 0;
    int32_t cameraNumber = 0;
    int32_t ctIndex = 0;
    std::vector<uint8_t> serialText; // UTF-16LE bytes; empty for no text
    std::vector<uint8_t> imageData;
};

// A record's "Serial Text" (UTF-16LE code units) as text of the code page; the single byte 0
// and no bytes are no text.
std::string SerialTextOf(std::span<const uint8_t> bytes);

class clsDBAccess : public DatabaseNotices {
public:
    // Sum of (image bytes - 1) a file may take: 924 MiB.
    static constexpr int64_t kImageBudget = 968884224;
    static constexpr int32_t kNoTitlesApplied = 9999999;

    clsDBAccess();
    ~clsDBAccess();
    clsDBAccess(const clsDBAccess&) = delete;
    clsDBAccess& operator=(const clsDBAccess&) = delete;

    // Read and written by the control.
    int32_t CTIndexOfLastCamera = kNoTitlesApplied;
    bool VideoFormatUpdated = false;

    // Events.
    std::function<void(float percent)> PositionAsPercentage;
    std::function<void()> PositionFilePlay;

    // A new, empty recording at dbName, built beside it and renamed over an old file: 0, or 1
    // (empty name: no message; else the engine's description in a message box, the old file
    // as it was). An old file that is read-only or in use is refused.
    int32_t CreateNewDatabase(const std::string& dbName);
    // The engine converts the text to the property's type: 0 set, 1 failed.
    int32_t SetDatabaseProperty(const std::string& propertyName, const std::string& value);
    // 0, or the engine's error number after "Error: " + its description in a message box.
    int32_t OpenDatabase(const std::string& dbName, const std::string& dbTableName,
                         uint8_t& videoFormat, bool readOnly);
    // Engine errors go to the caller.
    mor::Result<void> CloseDatabase();
    bool IsOpen() const { return m_db.IsOpen(); }
    // The file open now; empty when none.
    std::string FileName() const { return m_db.IsOpen() ? m_db.Name().string() : std::string(); }

    int32_t AddCameraTitles(std::span<const uint8_t> titleData);
    // 0 found, 1 not found (titleData as it was) or failed.
    int32_t GetCameraTitles(int32_t index, std::vector<uint8_t>& titleData);
    // 0 stored; 1 over the image budget (no message) or failed ("Recording will stop. Error: ").
    int32_t AddToDatabase(uint32_t time, uint8_t flags, int32_t cameraNumber,
                          std::span<const uint8_t> serialText, std::span<const uint8_t> imageData);

    // The current record, then a step forward (backward), wrapping at the ends: 0 read, 1 when
    // there is no readable record. A record without a readable image is passed over, logged.
    int32_t GetNextRecordFromDatabase(StreamRecord& record);
    int32_t GetPreviousRecordFromDatabase(StreamRecord& record);
    // 0 with the current record's camera, 1 when there are no records; engine errors to the
    // caller.
    mor::Result<int32_t> CameraNumberPeek(int32_t& cameraNumber);
    // The current record or one of the ten after (before) it of that camera: 0; else 1, the
    // current record 11 further on.
    mor::Result<int32_t> MoveToNextCamera(int32_t cameraNumber);
    mor::Result<int32_t> MoveToPreviousCamera(int32_t cameraNumber);
    // By percent position (0 to 100); failures ignored, no event.
    void SetPlayPosition(float value);
    // By a position of 65,536 steps; raises PositionFilePlay.
    void SetPlayPercentage(int32_t value);
    // The record nearest in time (the last of equally near ones); nullopt (Empty), or 1 when
    // there are no records. Raises PositionFilePlay.
    std::optional<int32_t> GotoTimeSearch(uint32_t time);
    // How GotoTimeSearch finds the record: by a walk over the records, or by one query where
    // the recordset holds the whole table (a file opened to play, held exclusively); both leave
    // the same record current and the recordset past its last record.
    enum class TimeSearchForm : uint8_t { ByOpen = 0, Walk, Query };
    void SetTimeSearchFormForTests(TimeSearchForm form) { m_timeSearchForm = form; }
    // Deletes the record the recordset stands on; engine errors go to the caller.
    mor::Result<void> DeleteCurrentRecord();

    // Searches: the results window the class makes at the first search, the folder of the
    // search copies (the control's AppFolder) and the message pump run after each row. The
    // progress window's Cancel sets the searches' one cancel flag (SearchStopRequested), read
    // before each record.
    std::function<std::unique_ptr<FileSearchResults>()> MakeResultsWindow;
    std::function<void()> YieldToMessages;
    std::function<void()> StartAdSearch;
    std::function<void()> StopAdSearch;
    std::function<void(int16_t percent)> UpdateSearch;
    std::function<void()> StartSearch;
    std::function<void()> StopSearch;
    void SetSearchFolder(std::string folder) { m_searchFolder = std::move(folder); }
    // The event, alarm and text search over `strSQL` (a SELECT over RecordStream): hits go to
    // the results window, the first is played. Failures to run the SQL go to the caller; a
    // search entered again while it yields returns at once.
    // `params` are the values of the text's "?" placeholders, bound alike on both runs.
    mor::Result<void> Search(const std::string& strSQL, const RecordSearchSettings& settings,
                             dao::Params params = {});
    // The ATM/POS text search with the library's retail criteria: one hit per matching line
    // (the whole text without criteria). Not entered again while a search runs.
    mor::Result<void> RetailSearch(const std::string& strSQL, dao::Params params = {});
    std::string RetailLine;
    // A hit clicked in the results window: plays the record at that position.
    mor::Result<void> ItemClicked(int32_t recId);
    FileSearchResults* ResultsWindow() const { return m_results.get(); }

    // Part of the state the tests look at.
    int64_t ImageBytesTotal() const { return m_imageBytesTotal; }
    // A smaller image budget, so that a test reaches its end without writing 924 MiB.
    void SetImageBudgetForTests(int64_t bytes) { m_imageBudget = bytes; }
    int32_t CurrentTitlesIndex() const { return m_currentTitlesIndex; }
    std::optional<dao::Bookmark> CurrentBookmark() const { return m_currentBookmark; }

private:
    StreamPosition Position();
    // Reads the record under the cursor; false (logged) when its image cannot be read.
    mor::Result<bool> ReadCurrent(StreamRecord& record);
    int32_t GetRecord(StreamRecord& record, bool forward);

    // Copies the recording without images into `copy`, in one transaction, with each row's
    // position as "ID": 0, or 1 after the message "createtempRS" + description.
    int32_t CreateTempRS(dao::Database& copy);
    enum class SearchStart : uint8_t { None = 0, Walk, Stopped, NoRows };
    struct SearchEvents {
        std::function<void()> start, stop;
    };
    struct SearchRow {
        int64_t time;
        int kind;
        int32_t camera, id;
        std::string text;
    };
    // The window, the query, the start event, the copy and the recordset to walk.
    mor::Result<SearchStart> PrepareSearch(const std::string& strSQL, const std::string& owner,
                                           dao::Params params, const SearchEvents& events,
                                           dao::Database& copy,
                                           std::optional<dao::Recordset>& walk);
    // The walk shared by both searches: cancel, progress, yield, window shown at the end.
    mor::Result<void> RunSearch(const std::string& strSQL, const std::string& owner,
                                dao::Params params, const SearchEvents& events,
                                const std::function<void(const SearchRow&)>& onRow);
    bool Yield();

    dao::Database m_db;
    std::unique_ptr<FileSearchResults> m_results;
    std::string m_searchFolder;
    bool m_searching = false;
    std::optional<dao::Recordset> m_streamSet;
    std::optional<dao::Recordset> m_titleSet;
    std::optional<dao::Bookmark> m_currentBookmark;
    int32_t m_currentTitlesIndex = 1;
    int64_t m_imageBytesTotal = 0;
    int64_t m_imageBudget = kImageBudget;
    TimeSearchForm m_timeSearchForm = TimeSearchForm::ByOpen;
};

} // namespace mor::readerctl
