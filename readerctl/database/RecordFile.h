#pragma once
// The record file: a recording database (".rdb") that a unit's images are written into while
// the control shows them. The container drives it with Open_Record_File, Start_Recording,
// Stop_Recording and Close_Record_File; the disk and search windows with the record-database
// command (CustomWithString 129). The image handler offers every image it accepts; the reply
// dispatch adds the unit's camera-title blocks while the file is open.
//
// The database object is the control's one recording database member, shared with database
// playback: opening a record file ends the playback of a database.

#include "readerctl/core/CommandRow.h"
#include "readerctl/core/UnitImageRecording.h"
#include "readerctl/database/clsDBAccess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace mor::readerctl {

class ControlContext;

class RecordFile : public UnitImageRecording {
public:
    // dbcls: the control's recording database member, shared with database playback.
    RecordFile(ControlContext& control, std::unique_ptr<clsDBAccess>& dbcls);

    // Makes each new database object (tests lower its image budget or catch its messages).
    std::function<std::unique_ptr<clsDBAccess>()> MakeDatabase;

    // 0 opened (paused); 1 a name without ".rdb", or the file could not be made or opened;
    // 2 the file exists and overwrite is false. The open recording is left alone unless the
    // new file opens.
    int32_t Open_Record_File(const std::string& filename, bool overwriteIfExists);
    // 0 recording (0 images: no limit); 1 no record file open.
    int32_t Start_Recording(int32_t numberOfImages);
    // Raises RecordingStopped with the count so far; the file stays open. 0.
    int32_t Stop_Recording();
    // 0, whatever happened.
    int32_t Close_Record_File();

    // The record-database command: 0 name := text, 1 create and open, 2 close, 3 pause or
    // resume; others nothing.
    void RecordDatabaseCommand(int32_t command, const std::string& text);
    // CustomWithString 129.
    CommandRows Commands();

    // UnitImageRecording.
    bool RecordFileOpen() const override { return m_recordFileOpen; }
    void RecordImage(const UnitImage& image, bool singleCameraLayout) override;

    // What the reply dispatch forwards: a camera-title block while the file is open (paused or
    // not), and the release of the database member when another source takes over.
    void AddRecordFileCameraTitles(std::span<const uint8_t> titleBlock) override;
    void ReleaseRecordDatabase() override;

    // The state, for the windows and the tests.
    const std::string& RecordFileName() const { return m_recordFileName; }
    bool RecordingPaused() const { return m_recordingPaused; }
    int32_t RecordedImageCount() const { return m_recordedImageCount; }
    bool RecordFileByMethod() const { return m_recordFileByMethod; }

private:
    std::unique_ptr<clsDBAccess> NewDatabase();
    // Creates and opens the record file in a new object: the object, or none after its own
    // message (creating) or the caller's.
    enum class OpenStep : uint8_t { None = 0, Created, Opened };
    std::unique_ptr<clsDBAccess> CreateAndOpen(const std::string& windowsName, OpenStep& reached);
    void DropDatabase();
    // Closes the file and tells the container (command 2).
    void CloseByCommand();
    void CommandFailed(const std::string& why, bool closeTold);
    void RequestCameraTitles();

    ControlContext& m_control;
    std::unique_ptr<clsDBAccess>& m_dbcls;
    std::string m_recordFileName;
    bool m_recordFileOpen = false;
    bool m_recordingPaused = false;
    int32_t m_recordedImageCount = 0;
    int32_t m_recordImageLimit = 0;
    bool m_recordFileByMethod = false;
};

} // namespace mor::readerctl
