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

class clsAlmDBAccess {
public:
    using Prompt =
        std::function<void(const std::string& text, unsigned style, const std::string& title)>;

    clsAlmDBAccess();
    ~clsAlmDBAccess();
    clsAlmDBAccess(const clsAlmDBAccess&) = delete;
    clsAlmDBAccess& operator=(const clsAlmDBAccess&) = delete;

    // Where message boxes go (the form kit's MsgBox unless set).
    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    // The alarm log window while one is loaded; null when none is.
    void SetAlarmLog(ActiveAlarmLog* log) { m_alarmLog = log; }

    // A new, empty alarm database at dbName, built beside it and renamed over an old file:
    // 0, or 1 (empty name: no message; else "Create DataBase Error: " + description).
    int32_t CreateNewDatabase(const std::string& dbName);
    // 0 set, 1 failed; no message.
    int32_t SetDatabaseProperty(const std::string& propertyName, const std::string& value);
    // Creates a missing file first. 0, or the failure's number with no message (1 for a file
    // of another kind); the reason is kept for the caller's message. Every check reads the file
    // on a read-only connection first: a file refused is left byte for byte.
    int32_t OpenDatabase(const std::string& dbName);
    // Why the last OpenDatabase failed (the layer's sentence); empty after a success.
    const std::string& OpenFailure() const { return m_openFailure; }
    mor::Result<void> CloseDatabase();
    bool IsOpen() const { return m_db.IsOpen(); }

    // The writers of a download: 0 stored, 1 failed after a message.
    // With newGroup set, the next group number is handed out in group; else group is stored.
    int32_t AddAlarmInfoToDatabase(const AlarmInfoEntry& entry, bool newGroup, int32_t& group,
                                   int32_t& alarmInfoIndex, int32_t unitStatusIndex);
    int32_t AddLogDataToDatabase(const std::string& unitAddress, const std::string& logText,
                                 uint32_t unitTime);
    // The image and its row's count in one transaction; nothing stored when the row is missing.
    int32_t AddAlarmDataToDatabase(const AlarmDataEntry& entry);
    int32_t UpdateCaptureStatus(int32_t alarmInfoIndex, int32_t status);
    int32_t AddUnitStatusToDatabase(std::span<const uint8_t> data, int32_t& unitStatusIndex);

    // The selection of the alarm log: kept, and a playback prepared over it.
    void SetAlarmLogSelection(std::vector<int32_t> selectedIndexes);
    // 0 when the first selected row has images; 1 otherwise or on failure (failures after a
    // message).
    int32_t InitDBPlayback();
    // Marks the selected rows as new (mark set) or not new, in one transaction; the playback
    // stays where it stood.
    mor::Result<void> MarkSelection(bool mark);
    // The next (previous) image of the selection, cycling endlessly: 0, or 1 after a message.
    int32_t GetNextImageFromDatabase(AlarmImage& image);
    int32_t GetPreviousImageFromDatabase(AlarmImage& image);

    // Where to reconnect for a group: the main row's camera, place and address. 0 found, 1 not.
    int16_t GetAlarmInfoInOrderToConnect(int32_t group, std::string& phoneIP, int32_t& cameraNumber,
                                         int32_t& blockNumber, uint8_t& fieldNumber);
    // The open database itself, shared with the alarm log window.
    dao::Database ReturnActiveDatabase() const { return m_db; }
    // Appends the report of the unit status stored with the alarm row: 0, or 1 after the
    // message "GetSiteInfo: " + description, siteString as it was.
    int32_t GetSiteInfo(int32_t row, std::string& siteString);

    int32_t GroupCounter() const { return m_groupCounter; }

private:
    void Message(const std::string& text);
    // A changed AlarmInfo row told to the alarm log; a failure shown after its prefix. 0 or 1.
    int32_t ReportRowChange(const std::string& prefix, const mor::Result<AlarmGridRow>& changed);
    mor::Result<void> SeekPlaybackImage();
    mor::Result<void> ReadStep(AlarmImage& image);
    mor::Result<void> OpenPlayImages();

    dao::Database m_db;
    std::string m_openFailure;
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
inline constexpr const char* kAlarmGridFields =
    "AlarmType, ImageCount, TimeDate, PhoneIP, UnitSerialNumber, CameraNumber, CameraTitle, "
    "VideoFormat, UserFlags, AlarmGroup, AlarmInfo.Index";
mor::Result<AlarmGridRow> ReadAlarmGridCells(const dao::RowValues& row);

// Sixteen characters, bit 15 first: "1" set, "0" clear; higher bits ignored.
std::string MaskBitsText(int64_t value);

} // namespace mor::readerctl
