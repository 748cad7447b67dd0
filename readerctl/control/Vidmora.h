#pragma once
// Vidmora, the video reader control: its window (the picture and its marks, the timers, the
// camera-map menu), its persisted properties, the subsystems it owns, the member windows, its
// command table and its lifecycle. Containers reach it through its dispatch interface _Vidmora
// and hear it through __Vidmora's events; its subsystems reach it as their ControlContext.

#include "platform/com/ControlObject.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbUserControl.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/browse/DiskBrowse.h"
#include "readerctl/browse/ImageLogEvents.h"
#include "readerctl/browse/RecordedFileSearch.h"
#include "readerctl/calls/AlarmMonitor.h"
#include "readerctl/calls/AlarmMonitorForms.h"
#include "readerctl/calls/frmShowVersion.h"
#include "readerctl/control/CommandTable.h"
#include "readerctl/control/ControlWaitBox.h"
#include "readerctl/core/CellProbe.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/MemberWindow.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SourceCommands.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/VidmoraEvents.h"
#include "readerctl/database/DatabasePlayback.h"
#include "readerctl/database/RecordFile.h"
#include "readerctl/display/ImageMenu.h"
#include "readerctl/display/frmVidmoraStudio.h"
#include "readerctl/playback/Playback.h"
#include "readerctl/steering/PictureMouse.h"
#include "readerctl/steering/PtzSteering.h"
#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/DiskReplyHandling.h"
#include "readerctl/unitlink/ImagePackets.h"
#include "readerctl/unitlink/UnitLink.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace mor::readerctl {

class Searches;
class frmRQ9Listen;

class Vidmora : public com::ControlObject,
                public ControlContext,
                public VidmoraEvents,
                public CellProbe {
public:
    Vidmora();
    ~Vidmora() override;

    void* QueryInterface(const com::IID& iid) override;
    bool CreateControlWindow(CWnd* site, const com::ControlRect& rect) override;
    void SetObjectRect(const com::ControlRect& rect) override;
    CWnd* GetControlWindow() override;

    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(const com::PropertyBag& bag) override;
    void WriteProperties(com::PropertyBag& bag) override;
    void Terminate() override;

    // The generic entries: each finds its row in the command table.
    int32_t Custom(int16_t command, int32_t param1, int32_t param2);
    int32_t CustomWithString(int16_t command, int32_t param1, int32_t param2,
                             const std::string& str);
    // The same, its text by reference: command 132 with 4 returns the alarm database's name.
    int32_t CustomWithString(int16_t command, int32_t param1, int32_t param2, std::string& str);
    const CommandTable& Commands() const { return m_commands; }
    // Custom 123 with a value of 0-65535 (any other value is 0, for the caller too); its
    // failure is not told.
    void Set_Play_Position(int32_t& value);
    // Custom 122 with the unit time of that moment; a date that is none, or a moment before
    // 1960's first second or past the last unit time, asks for nothing.
    void Go_To_Time_Date(int16_t hours, int16_t minutes, int16_t seconds, int16_t day,
                         int16_t month, int16_t year);
    // A connection set (0), the badge texts (2), the search and recording time range (100);
    // any other message type does nothing.
    void CustomWithManyStrings(int32_t messageType, int32_t p1, int32_t p2, int32_t p3,
                               const std::string& str1, const std::string& str2,
                               const std::string& str3, const std::string& str4);
    // The handlers each source gave for the commands that act by source; replaced whole by
    // tests.
    const SourceCommandHandlers& SourceHandlers() const { return m_sourceHandlers; }
    void SetSourceHandlers(SourceCommandHandlers handlers) {
        m_sourceHandlers = std::move(handlers);
    }

    // The methods that ask the unit for something: each stores what the request carries and
    // raises its flag (or passes a code to Custom); the engine sends it on a later tick.
    void Enter_Live_Look_In_Mode();
    void Enter_Playback_Mode();
    // A quality above 4 is 4, for the caller too.
    void Set_Image_Quality(int32_t& quality, int32_t bw);
    // A key or a camera/event outside 0-255 is an overflow (error 6) and asks for nothing.
    com::DispStatus Send_Key_Code(int16_t key);
    com::DispStatus Send_ATM_Text(int16_t camera, int16_t eventCode, const std::string& text);
    // Command 0 hands its bytes to the dome console; every command answers 0.
    int32_t CustomWithVariant(int16_t command, int32_t param1, int32_t param2,
                              const com::Variant& data);
    void Get_Status_Info();
    void Set_Custom_Camera_Mask(bool enableMask, int32_t mask16, int32_t mask32);
    // A block outside 0-255 asks for nothing.
    void Get_Menu_Block(int16_t blockNumber);
    void Set_Menu_Block(const com::Variant& data);
    // 1 is NTSC; any other value PAL.
    void SetVideoStandard(int16_t vs);

    void InitArrays();
    void CreateAudio();
    void ResetPlayState();
    std::string DefaultCameraTitle(int camera) const;

    // Opens a recording to play: 0 when it is ready, 1 when it failed (a message was shown).
    int16_t OpenFile(const std::string& fileName);
    // The text record at p of a block; on a damaged record says so in a message box and gives
    // an empty text.
    std::string ReadAtmText(std::span<const uint8_t> block, size_t p);

    void CreateCallListener();
    void CreateBroadcastListener();

    // The subsystems the control owns. Display and unit link are replaced whole (tests, and
    // their own folders once they are part of the control); no display gives the control's
    // own layouts again.
    Playback& Player() { return *m_playback; }
    // The handlers of the image log's events, with the print preview window.
    ImageLogEvents& ImageLogHandlers() { return *m_imageLogEvents; }
    PtzSteering& Steering() { return *m_steering; }
    PictureMouse& Mouse() { return *m_pictureMouse; }
    ImageMenu& CameraMapMenu() { return *m_imageMenu; }
    // The search of the open raw recording.
    RecordedFileSearch& FileSearch() { return *m_fileSearch; }
    // The record file (the image handler's recording, the reply dispatch's title rows) and the
    // playing of a recorder's database; both use the one recording database member.
    RecordFile& Recording() { return *m_recordFile; }
    DatabasePlayback& DatabasePlay() { return *m_databasePlayback; }
    DiskBrowse& Browse() { return *m_diskBrowse; }
    // The container's search members.
    ContainerSearch& UnitSearch() { return *m_containerSearch; }
    // The search windows and their handlers.
    Searches& SearchWindowSet() { return *m_searches; }
    void SetDisplay(std::unique_ptr<DisplayService> display);
    void SetUnitLink(std::unique_ptr<UnitLinkService> unitLink);
    // The unit link the control made; none once a test replaced it.
    readerctl::UnitLink* Link() const {
        return dynamic_cast<readerctl::UnitLink*>(m_unitLink.get());
    }

    // The alarm monitor (CustomWithString 132) and its windows.
    AlarmMonitor& Alarms() { return *m_alarmMonitor; }
    AlarmMonitorForms& AlarmWindows() { return *m_alarmForms; }

    // Clips of a unit's disk (".60D"): 0 open, 1 failed, 2 the file exists; 0 started, 1 no
    // clip file open; 0.
    int32_t Open_Record_File_60D(const std::string& fileName, bool overwriteIfExists);
    int32_t Start_Recording_60D(int32_t numberOfBlocks, bool useTimeRange);
    int32_t Stop_Recording_60D_And_Close_File();
    // The clip recorder and the disk replies of the unit link; none once a test replaced it.
    ClipRecorder* Clip() const { return m_clip.get(); }
    DiskReplyHandling* DiskReplies() const { return m_diskReplies.get(); }

    // CellProbe.
    std::vector<CellRect> CellRects() override;

    // ControlContext.
    VidmoraEvents& Raise() override { return *this; }
    vb::VbPictureBox& Picture1() override { return m_picture1; }
    vb::VbPictureBox& Picture2() override { return m_picture2; }
    void SetControlSize(int32_t widthPx, int32_t heightPx) override;
    vb::VbTimer* Timer(std::string_view name) override;
    ControlSettings& Settings() override { return m_settings; }
    CameraTitleSet& CameraTitles() override { return m_cameraTitles; }
    void LoadMenuCaptions() override;
    com::Variant StoredProperty(std::string_view name) const override;
    bool SetStoredProperty(std::string_view name, com::Variant value) override;
    std::shared_ptr<MemberWindow> OpenMemberWindow(const std::string& className) override;
    void CloseMemberWindow(const std::string& className) override;
    std::shared_ptr<MemberWindow> FindMemberWindow(const std::string& className) const override;
    WaitBox& Wait() override { return m_waitBox; }
    DisplayService& Display() override { return *m_display; }
    UnitLinkService& UnitLink() override { return *m_unitLink; }

    // VidmoraEvents, raised as the numbered events of __Vidmora.
    void MenuBlock(const com::Variant& data) override;
    using VidmoraEvents::AskStringDataCommand;
    using VidmoraEvents::GenericCommand;
    using VidmoraEvents::GenericStringCommand;
    using VidmoraEvents::GenericStringDataCommand;
    void GenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                  int32_t val2, int32_t val3) override;
    void AskStringDataCommand(int16_t command, const std::string& str, int32_t& val1, int32_t& val2,
                              int32_t& val3) override;
    void GenericStringCommand(int16_t command, const std::string& str) override;
    void GenericCommand(int16_t command) override;
    void New2MBBlockLoaded(int32_t value, int32_t min, int32_t max) override;
    void UserClickedControl(int16_t button, int16_t shift, float x, float y) override;
    void DisplayMessage(const std::string& message) override;
    void DisplayLED(bool state) override;
    void ChangedSize() override;
    void Click() override;
    void DblClick() override;
    void KeyDown(int16_t keyCode, int16_t shift) override;
    void KeyPress(int16_t keyAscii) override;
    void KeyUp(int16_t keyCode, int16_t shift) override;
    void MouseDown(int16_t button, int16_t shift, float x, float y) override;
    void MouseMove(int16_t button, int16_t shift, float x, float y) override;
    void MouseUp(int16_t button, int16_t shift, float x, float y) override;
    void UpLoadDataBlk(int16_t cmdtype, const std::vector<uint8_t>& blkData) override;
    void WaveletInfo(const com::Variant& waveletData, int16_t cameraNumber,
                     const std::string& cameraTitle, const std::string& atmTextString,
                     const std::string& timeStamp, int16_t videoStandard, int16_t flags,
                     int32_t blockNumber, int16_t fieldNumber) override;
    void RQDate(const std::string& strDate) override;
    void RecordingStopped(int32_t numberOfRecordedImages) override;
    void Recorded60DBlock(int32_t blockCount, int32_t total, const EventTime& begin,
                          const EventTime& end) override;
    void RecordingStopped60D(int32_t numberOfRecordedBlocks) override;
    void RecordingError(int16_t number, const std::string& message) override;
    void StatusInfo(const std::string& statusStr, const com::Variant& rawData) override;

private:
    // The controls of this thread share the library's state: the first one made starts from
    // the state a fresh thread has, and the last one to go leaves none of its own behind, so a
    // control made after another went behaves as the first did. Declared before every other
    // member: made before them and gone after them.
    class ThreadControls {
    public:
        ThreadControls();
        ~ThreadControls();
        ThreadControls(const ThreadControls&) = delete;
        ThreadControls& operator=(const ThreadControls&) = delete;
    };
    ThreadControls m_threadControls;

public:
    // The window and its objects.
    vb::VbUserControl UserControl;

private:
    vb::VbPictureBox m_picture1;
    vb::VbPictureBox m_picture2;

public:
    vb::VbShape* Shape1 = nullptr;
    vb::VbShape* Shape2 = nullptr;
    vb::VbLine* Line1 = nullptr;
    vb::VbLabel* lblSpeed = nullptr;
    vb::VbTimer tmrUpdate;
    vb::VbTimer tmrTimeout;
    vb::VbTimer tmrPTZ;
    vb::VbTimer tmrMenuBlockUpload;
    vb::VbTimer tmrUpdateAlarmMonitor;
    vb::VbTimer tmrTimeoutAlarmMonitor;
    vb::VbTimer TmrTest;
    vb::VbMenuItem mnuCameraMap;

    // Persisted properties, as their bag values.
    com::Variant BackColor, ForeColor, Enabled, BackStyle, BorderStyle, Filename, PlayCamera,
        PlaySpeed, Viewport, FileSaveFolder, BusyConnecting, Multi_Screen_Mode, Full_Screen_Mode,
        Search_Camera_Mask_16, Search_Camera_Mask_32, Search_Using_Time_And_Date_Range, Search_Text,
        Search_Results_Are_Available, WaveletInfoEnable, WaveletDisplayEnable;
    std::shared_ptr<com::IFontDisp> Font;

    // Members of this instance.
    bool Connecting = false;
    uint8_t VideoStandard = 10;
    int32_t PasswordDigest = 0;
    bool MenuHiddenAsBar = false;
    // The enhancement window; the control never shows it.
    std::unique_ptr<frmVidmoraStudio> VidmoraStudio;

private:
    // The dispatch interface's table (Vidmora_Interface.cpp): each row binds one of the
    // members below, which take the container's arguments and give back what it reads.
    std::vector<com::MemberInfo> BuildMembers();
    com::Variant Get_Font();
    com::DispStatus Put_Font(const com::Variant& value);
    com::Variant Get_PlayCamera();
    com::DispStatus Put_PlayCamera(const com::Variant& value);
    com::Variant Get_FileSaveFolder();
    com::Variant Get_BusyConnecting();
    // Properties the container reads only.
    com::DispStatus Put_ReadOnly(const com::Variant& value);
    com::Variant Get_Multi_Screen_Mode();
    com::DispStatus Put_Multi_Screen_Mode(const com::Variant& value);
    com::Variant Get_Full_Screen_Mode();
    com::DispStatus Put_Full_Screen_Mode(const com::Variant& value);
    com::Variant Get_Search_Text();
    com::DispStatus Put_Search_Text(const com::Variant& value);
    // Opening, playing and showing (Vidmora_PlayMembers.cpp).
    com::DispResult<com::Variant> Call_EraseBorder(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_OpenFile(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Pause(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_SaveFile(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Play(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Reverse_Play(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Fast_Forward(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Rewind(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Disconnect(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Field_Advance(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Field_Reverse(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Stop_Play(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Set_Play_Position(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Print_Image(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Get_Camera_Title(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Go_To_Time_Date(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_EnableAudio(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_ShowVidmoraStudio(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_SetVideoStandard(std::span<com::Variant> a);
    // Searches (Vidmora_SearchMembers.cpp).
    com::DispResult<com::Variant> Call_Search_Get_Result(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Start_Alarm_Search(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Start_Event_Search(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Start_Text_Search(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Search_Begin_Time(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Search_End_Time(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Search_Go_To_Result_Number(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Search_For_More_Results(std::span<com::Variant> a);
    // The unit link and the record files (Vidmora_LinkMembers.cpp).
    com::DispResult<com::Variant> Call_Custom(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_CustomWithString(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_CustomWithVariant(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_CustomWithManyStrings(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Connect(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Connect_Live(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Connect_Generic(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Set_Password(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_SendDataBlk(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Enter_Live_Look_In_Mode(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Enter_Playback_Mode(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Set_Image_Quality(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Send_Key_Code(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Send_ATM_Text(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Send_PTZ_Command(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Get_Status_Info(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Set_Custom_Camera_Mask(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Get_Menu_Block(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Set_Menu_Block(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Open_Record_File(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Start_Recording(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Stop_Recording(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Close_Record_File(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Open_Record_File_60D(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Start_Recording_60D(std::span<com::Variant> a);
    com::DispResult<com::Variant> Call_Stop_Recording_60D_And_Close_File(std::span<com::Variant> a);
    com::MemberInfo Stored(com::DISPID id, const char* name, com::VarType type,
                           com::Variant Vidmora::*slot);
    com::DispStatus RefuseSet() const;
    void AssignProperty(const char* name, com::Variant& slot, com::Variant value);
    // The ".RDB" branch of OpenFile and the end every database shares.
    int16_t OpenRecorderDatabase(const std::string& fileName, uint8_t& videoFormat);
    int16_t OpenDatabaseEnd(const std::string& fileName, uint8_t videoFormat);
    void RaisePointerEvent(com::DISPID id, int16_t button, int16_t shift, float x, float y);
    // Hooks the unit link to the control: its rows, its timers, its neighbours.
    void AttachUnitLink();
    // The link's handlers of images, sound and the other replies, made for the link there is.
    void AttachReplyHandlers();
    // Hooks the search of the open raw recording to playback and to TmrTest.
    void AttachSearches();
    // Makes the record file and the database player and gives them their rows.
    void AttachDatabases();
    // The image log's handlers, hooked to each image log made.
    void AttachImageLog();
    // A played database's search events to the search windows, its copies to the data folder.
    void AttachDatabaseWindows(clsDBAccess& db);
    // The disk replies and the clip recorder of the unit link.
    void AttachDiskAndClip();
    // The alarm monitor, its windows and what it asks of playback, the link and the container.
    void AttachAlarmMonitor();
    // One tick of tmrUpdateAlarmMonitor: the next request of a unit linked while listening.
    void UpdateAlarmMonitorTick();
    // The alarm's unit for the next connect, and play placed at its field.
    void SelectAlarmUnit(const std::string& kind, const std::string& description,
                         const std::string& address, int32_t block, uint8_t field);
    // The rows of the commands that act by source (Source_Commands.cpp), and the control's
    // own rows (Control_Commands.cpp).
    CommandRows SourceRows();
    CommandRows ControlCommands();

    ControlSettings m_settings;
    CameraTitleSet m_cameraTitles;
    // Placed by the disk view when it shows, else by the container's window.
    ControlWaitBox m_waitBox{[this]() -> CWnd* {
                                 return m_diskBrowse != nullptr
                                            ? static_cast<CWnd*>(m_diskBrowse->DiskViewWindow())
                                            : nullptr;
                             },
                             [this]() -> CWnd* {
                                 CWnd* container =
                                     UserControl.GetSafeHwnd() ? UserControl.GetParent() : nullptr;
                                 return container != nullptr ? container : &UserControl;
                             }};
    std::unique_ptr<DisplayService> m_display;
    // Before the link: the link keeps a pointer to them until it is gone.
    std::unique_ptr<LiveImageControl> m_liveImages;
    std::unique_ptr<UnitReplyHandlers> m_unitReplies;
    std::unique_ptr<UnitLinkService> m_unitLink = std::make_unique<readerctl::UnitLink>(*this);
    // What the link asks of the control's other parts.
    std::unique_ptr<UnitLinkNeighbours> m_linkNeighbours;
    // The recording database member (dbcls), before the two that share it.
    std::unique_ptr<clsDBAccess> m_dbcls;
    // Before playback: the image logs that playback holds call its handlers until they go.
    std::unique_ptr<ImageLogEvents> m_imageLogEvents;
    std::unique_ptr<Playback> m_playback;
    std::unique_ptr<RecordFile> m_recordFile;
    std::unique_ptr<DatabasePlayback> m_databasePlayback;
    // After playback, which the monitor hands its database to; the windows after the monitor.
    std::unique_ptr<AlarmMonitor> m_alarmMonitor;
    // The listener of mobile units' calls, with its hidden window.
    std::unique_ptr<frmRQ9Listen> m_callListener;
    std::unique_ptr<AlarmMonitorForms> m_alarmForms;
    // What the container wrote into the last GenericStringDataCommand and GenericStringCommand
    // it heard: the answers the alarm monitor reads after it asks.
    struct StringDataAnswer {
        int16_t command = -1;
        std::string str;
        int32_t val1 = 0, val2 = 0, val3 = 0;
    };
    StringDataAnswer m_stringDataAnswer;
    std::pair<int16_t, std::string> m_stringAnswer{-1, {}};
    // The version window of a mobile unit: made at its first use.
    std::unique_ptr<frmShowVersion> m_showVersion;
    frmShowVersion& VersionWindow();
    std::unique_ptr<PtzSteering> m_steering;
    std::unique_ptr<ImageMenu> m_imageMenu;
    std::unique_ptr<PictureMouse> m_pictureMouse;
    std::unique_ptr<SearchWindows> m_searchWindows;
    // The same object: the search windows and their handlers.
    Searches* m_searches = nullptr;
    std::unique_ptr<RecordedFileSearch> m_fileSearch;
    // The disk view and the activity grid editor; playback owns it as its browse windows.
    DiskBrowse* m_diskBrowse = nullptr;
    void AttachDiskBrowse();
    std::unique_ptr<DiskNeighbours> m_diskNeighbours;
    std::unique_ptr<ClipRecorder> m_clip;
    std::unique_ptr<DiskReplyHandling> m_diskReplies;
    std::unique_ptr<ContainerSearch> m_containerSearch;
    CommandTable m_commands;
    SourceCommandHandlers m_sourceHandlers;
    std::shared_ptr<ControlLink> m_link;
    std::map<std::string, std::shared_ptr<MemberWindow>> m_memberWindows;
    bool m_terminated = false;
};

} // namespace mor::readerctl
