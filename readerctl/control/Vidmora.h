#pragma once
// Vidmora, the video reader control: its window (the picture and its marks, the timers, the
// camera-map menu), its persisted properties, the state the library's other parts share through
// it, the member windows it owns, and its lifecycle. Containers reach it through its dispatch
// interface _Vidmora and hear it through __Vidmora's events.

#include "platform/com/ControlObject.h"
#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VbUserControl.h"
#include "readerctl/control/LibraryState.h"
#include "readerctl/core/BlockTables.h"
#include "readerctl/core/ControlSettings.h"
#include "readerctl/core/MemberWindow.h"
#include "readerctl/playback/frmCDRead.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace mor::readerctl {

// The events of __Vidmora, in their order.
std::vector<com::EventInfo> VidmoraEvents();

class Vidmora : public com::ControlObject {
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

    // The generic entries, as far as this control's own parts answer them.
    int32_t Custom(int16_t command, int32_t param1, int32_t param2);
    int32_t CustomWithString(int16_t command, int32_t param1, int32_t param2,
                             const std::string& str);
    // The text provider by ProgID; none when it cannot be made.
    void SetTextProvider(const std::string& progId);

    void InitArrays();
    void CreateAudio();
    void LoadMenuCaptions();
    void ResetPlayState();
    // Hides the drag marks and readies on-screen steering; the steering itself comes later.
    void ResetPtzSteering();
    std::string DefaultCameraTitle(int camera) const;

    // Opens a recording to play: 0 when it is ready, 1 when it failed (a message was shown).
    int16_t OpenFile(const std::string& fileName);
    // The text record at p of a block; on a damaged record says so in a message box and gives
    // an empty text.
    std::string ReadAtmText(std::span<const uint8_t> block, size_t p);
    // Closes the open raw recorded file and ends any wait of its block cache.
    void CloseRawFile();
    // Stop_Play of the play controls.
    std::function<void()> stopPlay;

    // Raises GenericStringDataCommand (id 2).
    void RaiseGenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                       int32_t val2, int32_t val3);
    void RaiseRecordingError(int16_t number, const std::string& message);

    // A member window by class name, made (and owned) by the control; closed by Terminate.
    std::shared_ptr<MemberWindow> OpenMemberWindow(const std::string& className);
    // Unloads and forgets one (the commands that unload their window).
    void CloseMemberWindow(const std::string& className);
    std::shared_ptr<MemberWindow> FindMemberWindow(const std::string& className) const;
    void CreateCallListener();
    void CreateBroadcastListener();

    // Hooks of the library's later parts: the screen layouts, the engine's tick, the unit
    // link's address book (made by Initialize, released by Terminate) and the open raw file
    // (closed by Terminate).
    std::function<void(int layout)> layOutScreens;
    std::function<void()> engineTick;
    std::function<void()> createAddressBook;
    std::function<void()> releaseAddressBook;
    std::function<void()> closeRecordedFile;

    // The window and its objects.
    vb::VbUserControl UserControl;
    vb::VbPictureBox Picture1;
    vb::VbPictureBox Picture2;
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

    // Members other parts share.
    bool Playing = false;
    std::array<std::string, 32> CameraTitles;
    std::array<uint8_t, 33> CellOfCamera{};
    bool Connecting = false;
    int16_t SingleView = 0;
    uint8_t FullScreenSizeCode = 0;
    uint8_t VideoStandard = 10;
    int32_t PasswordDigest = 0;
    bool CameraTitlesRequest = false;
    bool CameraMaskRequest = false;
    bool AlarmSearchRequest = false;
    bool DiskMapWanted = false;
    bool MenuHiddenAsBar = false;
    bool PtzSteeringReady = false;
    ControlSettings Settings;
    // The open raw recorded file: its name, the block cache, the block in hand and the 32-byte
    // mini header of each block (of the clip's header file when there is one).
    std::string OpenFileName;
    std::shared_ptr<const win::ReadOnlyFile> RecordedFileHandle;
    std::shared_ptr<frmCDRead> CDRead;
    BlockTables Block;
    std::vector<uint8_t> MiniHeaderBuffer;
    bool NoAudioInBlock = false;

private:
    std::vector<com::MemberInfo> BuildMembers();
    com::MemberInfo Stored(com::DISPID id, const char* name, com::VarType type,
                           com::Variant Vidmora::*slot);
    com::DispStatus RefuseSet() const;
    void AssignProperty(const char* name, com::Variant& slot, com::Variant value);
    int16_t OpenRawFile(const std::string& fileName);
    int16_t FailDatabase(int textId);
    void RaiseGenericCommand(int16_t command);

    std::shared_ptr<ControlLink> m_link;
    std::map<std::string, std::shared_ptr<MemberWindow>> m_memberWindows;
    bool m_terminated = false;
};

} // namespace mor::readerctl
