#pragma once
// The control's access object for one alarm database (".mdb"): the alarm calls downloaded from
// recorder units, their images, the unit's status at each call and the monitor's system log.
// Rows of one alarm event share an AlarmGroup; images belong to their AlarmInfo row by its
// Index. The control makes one object when the alarm monitor opens its file and drops it when
// the monitor closes; dropping it closes the file.

#include "platform/base/Result.h"
#include "platform/dao/Dao.h"
#include "readerctl/core/ActiveAlarmLog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

// One step of alarm playback.
struct AlarmImage {
    uint32_t time = 0;        // UnitTime of the image, or of the alarm for a row without images
    int32_t imageNumber = 0;  // -1: the row has no images
    int32_t alarmType = 0;    // 0 main, 1 pre, 2 post; 100-102 the same for video loss
    int32_t cameraNumber = 0; // from 0
    std::string cameraTitle;
    std::vector<uint8_t> imageData; // left as it was for a row without images
    bool palVideoStandard = true;
};

// One alarm entry of a download.
struct AlarmInfoEntry {
    uint32_t timeDate = 0;
    int32_t cameraNumber = 0;
    std::string cameraTitle;
    int32_t blockNumber = 0;
    uint8_t fieldNumber = 0;
    int32_t imageTotal = 0;
    uint8_t videoFormat = 0;
    uint8_t alarmType = 0;
    std::string serialNumber;
    std::string phoneIP;
};

// One downloaded image.
struct AlarmDataEntry {
    int32_t blockNumber = 0;
    uint8_t fieldNumber = 0;
    std::span<const uint8_t> image;
    int32_t imageNumber = 0;
    uint32_t time = 0;
    uint8_t videoFormat = 0;
    uint8_t flags = 0;
    int32_t alarmInfoIndex = 0;
    // Non-zero for rows whose images come newest first: the row keeps the last image's place.
    uint8_t direction = 0;
};

// Where to call back for an alarm group: its main row's unit address and recording place.
struct ReconnectPlace {
    std::string phoneIP;
    int32_t cameraNumber = 0;
    int32_t blockNumber = 0;
    uint8_t fieldNumber = 0;
};

class clsAlmDBAccess {
public:
    using Prompt =
        std::function<void(const std::string& text, unsigned style, const std::string& title)>;

    // The number of OpenDatabase's error when a missing file could not be made; its text is
    // then the description, which the caller shows after "Create DataBase Error: ".
    static constexpr int32_t kNotCreated = -1;

    clsAlmDBAccess();
    ~clsAlmDBAccess();
    clsAlmDBAccess(const clsAlmDBAccess&) = delete;
    clsAlmDBAccess& operator=(const clsAlmDBAccess&) = delete;

    // Where the playback steps' failures are told (nowhere unless set).
    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    // The alarm log window while one is loaded; null when none is.
    void SetAlarmLog(ActiveAlarmLog* log) { m_alarmLog = log; }

    // A new, empty alarm database at dbName, built beside it and renamed over an old file. An
    // empty name fails with an empty description and touches no file.
    mor::Result<void> CreateNewDatabase(const std::string& dbName);
    mor::Result<void> SetDatabaseProperty(const std::string& propertyName,
                                          const std::string& value);
    // Creates a missing file first (kNotCreated when that fails). Otherwise the error's number
    // is the engine's (1 for a file of another kind) and its text the reason. Every check reads
    // the file on a read-only connection first: a file refused is left byte for byte.
    mor::Result<void> OpenDatabase(const std::string& dbName);
    mor::Result<void> CloseDatabase();
    bool IsOpen() const { return m_db.IsOpen(); }

    // The writers of a download. A failure's text is the description, which the caller shows
    // after the writer's name.
    // The next group number, for the first entry of a new alarm.
    int32_t NewGroup() { return ++m_groupCounter; }
    // The new row's Index.
    mor::Result<int32_t> AddAlarmInfoToDatabase(const AlarmInfoEntry& entry, int32_t group,
                                                int32_t unitStatusIndex);
    mor::Result<void> AddLogDataToDatabase(const std::string& unitAddress,
                                           const std::string& logText, uint32_t unitTime);
    // The image and its row's count in one transaction; nothing stored when the row is missing.
    mor::Result<void> AddAlarmDataToDatabase(const AlarmDataEntry& entry);
    mor::Result<void> UpdateCaptureStatus(int32_t alarmInfoIndex, int32_t status);
    // The stored row's Index.
    mor::Result<int32_t> AddUnitStatusToDatabase(std::span<const uint8_t> data);

    // The selection of the alarm log: kept, and a playback prepared over it (InitDBPlayback's
    // result).
    mor::Result<bool> SetAlarmLogSelection(std::vector<int32_t> selectedIndexes);
    // Whether the first selected row has images.
    mor::Result<bool> InitDBPlayback();
    // Marks the selected rows as new (mark set) or not new, in one transaction; the playback
    // stays where it stood.
    mor::Result<void> MarkSelection(bool mark);
    // The next (previous) image of the selection, cycling endlessly: 0, or 1 after the failure
    // was told to the prompt. Alarm playback's engine step calls these.
    int32_t GetNextImageFromDatabase(AlarmImage& image);
    int32_t GetPreviousImageFromDatabase(AlarmImage& image);

    // Where to reconnect for a group: the main row's camera, place and address.
    mor::Result<ReconnectPlace> GetAlarmInfoInOrderToConnect(int32_t group);
    // The open database itself, shared with the alarm log window.
    dao::Database ReturnActiveDatabase() const { return m_db; }
    // The report of the unit status stored with the alarm row; the caller shows a failure after
    // "GetSiteInfo: " (an empty description when either row is missing).
    mor::Result<std::string> GetSiteInfo(int32_t row);

    int32_t GroupCounter() const { return m_groupCounter; }

private:
    // Tells the prompt, when one is set.
    void Message(const std::string& text);
    // The open after the file exists: checks on a read-only connection, then the connection
    // downloads write through.
    mor::Result<void> OpenExisting(const std::string& dbName);
    // AddAlarmDataToDatabase's transaction, through the kept recordset of the alarm's images.
    mor::Result<void> AddAlarmImage(const AlarmDataEntry& entry);
    // A changed AlarmInfo row told to the alarm log.
    void ReportRowChange(const AlarmGridRow& changed);
    mor::Result<void> StepTo(AlarmImage& image);
    mor::Result<void> SeekPlaybackImage();
    mor::Result<void> ReadStep(AlarmImage& image);
    mor::Result<void> OpenPlayImages();

    dao::Database m_db;
    int32_t m_groupCounter = 0;
    std::vector<int32_t> m_storedSelection;
    std::optional<dao::Recordset> m_playRows;
    std::optional<dao::Recordset> m_playImages;
    // The images of the alarm being downloaded, opened at its first image and kept for the
    // rest, where each image opened it again; let go on a failure or another alarm.
    std::optional<dao::Recordset> m_downloadImages;
    int32_t m_downloadImagesOf = 0;
    int32_t m_playPosition = 0;
    int32_t m_playForward = 1;
    ActiveAlarmLog* m_alarmLog = nullptr;
    Prompt m_prompt;
};

// The AlarmInfo row a recordset stands on.
mor::Result<AlarmGridRow> ReadAlarmGridRow(const dao::Recordset& rs);
// The AlarmInfo fields the alarm log's grid shows, as a walk selects them; a row of such a walk
// read into those members, the others left empty.
extern const std::string kAlarmGridFields;
mor::Result<AlarmGridRow> ReadAlarmGridCells(const dao::RowValues& row);

// Sixteen characters, bit 15 first: "1" set, "0" clear; higher bits ignored.
std::string MaskBitsText(int64_t value);

} // namespace mor::readerctl
