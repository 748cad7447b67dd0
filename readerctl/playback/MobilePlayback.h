#pragma once
// Playing a mobile unit's recording (".rqb"): opening it with its image log filled, the
// engine's steps over it (the checked images of the image log, or every image; forward with
// its sound, pictures paced by the sound queued), one image shown at a time for the image log,
// and closing it with its image log; and printing the picture shown.

#include "readerctl/core/ImageLogWindow.h"
#include "readerctl/core/MobileUnitDatabase.h"
#include "readerctl/core/StoredImages.h"
#include "readerctl/database/clsrqdbaccess.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mor::readerctl {

class ControlContext;
struct PlayState;

class MobilePlayback : public StoredImages {
public:
    // The play state is playback's, handed over by it.
    MobilePlayback(ControlContext& control, PlayState& play);
    ~MobilePlayback() override;
    MobilePlayback(const MobilePlayback&) = delete;
    MobilePlayback& operator=(const MobilePlayback&) = delete;

    // Makes the database object and the image log window (tests put their own in).
    std::function<std::unique_ptr<clsrqdbaccess>()> MakeDatabase;
    std::function<std::unique_ptr<ImageLogWindow>()> MakeImageLog;
    // The version window's identity of the call: its badge (the unit's record is in
    // CallRecord()).
    std::function<void(const std::string& badge)> ShowCallIdentity;
    // Who hears the played database's position and its picked search hits (the control's
    // relays of the mobile-unit database's events).
    std::function<MobileUnitDatabaseEvents*()> DatabaseEvents;

    // The ".rqb" branch of opening a file: the recording opened read-only and held, the call
    // record read, the image log filled and shown. 0, or 1 after the message.
    int16_t OpenRqDatabase(const std::string& fileName, uint8_t& videoFormat);
    // StoredImages: the image log's click, its printing and its Refresh.
    Shown ShowStoredImage(int32_t recId) override;
    void PlayImage(int32_t recId) override;
    int16_t ReopenRqDatabase(uint8_t& videoFormat) override;
    // Image-log mode off, the database and the image log closed; the container told the
    // sound state when the mobile-unit menus are shown.
    void CloseRqDatabase();

    // The engine's steps while image-log mode is on.
    bool ImageLogMode() const { return m_imageLogMode; }
    // Another file opens: the steps leave this recording (it stays open until the next one).
    void EndImageLogMode() { m_imageLogMode = false; }
    void ShowNextRqRecord(bool withSound);
    void ShowPreviousRqRecord();
    // Custom 1 while a database is open: a position in percent.
    void SetPlayPosition(float percent);

    // The picture shown (Picture1's persistent image) printed on the default printer at its own
    // size from the page's top left, one page; a failure is told once (6327) and leaves nothing
    // half printed.
    void Print_Image();

    clsrqdbaccess* Database() const { return m_rqdbcls.get(); }
    ImageLogWindow* ImageLog() const { return m_imageLog.get(); }
    // The image log exists (made when it is missing) and is shown.
    void ShowImageLog();
    // The unit's record of the last call opened; its sound flag sets the mobile-unit menus.
    const ConnectionRecordData& CallRecord() const { return m_callRecord; }
    bool CallRecordRead() const { return m_callRecordRead; }

private:
    // Opens the file, reads the call record and fills the image log (made when missing): 0, or
    // 1 after the message.
    int16_t OpenAndList(const std::string& fileName, uint8_t& videoFormat);
    // Fills the image log from the stream: false after a read failure (told).
    bool ListImages();
    void ReadFailed();
    // One record by its ID on the display; readFailed when it could not be read.
    Shown ShowRecord(int32_t recId, bool& readFailed);
    // The record is shown: titles, cell, overlays, marker and picture. False when nothing was
    // drawn (a camera without a cell) or the codec refused the picture.
    bool Show(const RqStreamRecord& record);
    void EndSingleStep();
    int32_t PlayCamera() const;
    void Log(const std::string& line);

    ControlContext& m_control;
    PlayState& m_play;
    std::unique_ptr<clsrqdbaccess> m_rqdbcls;
    std::unique_ptr<ImageLogWindow> m_imageLog;
    bool m_imageLogMode = false;
    ConnectionRecordData m_callRecord;
    bool m_callRecordRead = false;
    std::string m_fileName;
};

} // namespace mor::readerctl
