// The unit link hooked to the control: its rows of Custom, the request time-out and menu-block
// timers, and what a link that ends asks of the control's picture, play and windows.
#include "readerctl/control/Vidmora.h"

#include "platform/com/Dispatch.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/clsRQ9CallHandler.h"
#include "readerctl/calls/frmProcessRQ9Call.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "readerctl/unitlink/MobileCallRelays.h"
#include "readerctl/unitlink/UnitReplies.h"
#include "readerctl/unitlink/frmDialup.h"

#include <algorithm>

namespace mor::readerctl {

namespace {

class ControlLinkNeighbours : public UnitLinkNeighbours {
public:
    explicit ControlLinkNeighbours(Vidmora& control) : m_control(control) {}

    // The unit link's sockets carry a unit's replies; a viewer's requests come to the sockets
    // that server mode makes for itself, which answer them there. One that reaches the unit
    // link anyway is not for it.
    void HandleRemoteRequest(const std::vector<uint8_t>& frame) override {
        win::ReportWarning("a viewer's request of " + std::to_string(frame.size()) +
                           " bytes on the unit link: not served");
    }
    // The disk view's new-data box, when the disk view is open.
    void DiskViewDataFlags(uint8_t flags) override { m_control.Browse().NewDataFlags(flags); }
    void StopPlaying() override { m_control.Player().StopPlay(); }
    bool Playing() const override { return CurrentPlay().playing; }
    void HideSelectionFrame() override { m_control.Shape2->visible = false; }
    void ResetConnectionTables() override { ResetCameraTable(); }
    // A new link starts without the last one's motion search: Custom 152's mode off, the
    // camera bit 1 and the activity grids empty.
    void ResetActivitySearch() override {
        m_control.UnitLink().Requests().AlarmSearch = false;
        MotionSearch& search = MotionSearchTables();
        search.MotionSearchCameraMask = 1;
        search.MotionSearchGrids = {};
    }
    void ClearAtmLog() override { m_control.Browse().ClearAtmTextLog(); }
    void CloseConnectionWindows() override {
        for (const char* window : {"frmATMText", "frmDiskView", "frmSearchResults", "frmDisplay",
                                   "frmPanTiltZoom", "frmEventSearchProgress"}) {
            m_control.CloseMemberWindow(window);
        }
    }
    // The record file of a connection ends with it; the container hears command 2.
    void CloseRecordDatabases(uint8_t) override {
        if (m_control.Recording().RecordFileOpen()) {
            m_control.Recording().RecordDatabaseCommand(2, "");
        }
    }
    int16_t DialNumber(const std::string& number) override {
        return DialWindow().DialNumber(number);
    }
    void WaitAWhile(int16_t seconds) override { DialWindow().WaitAWhile(seconds); }
    void HangUp() override { DialWindow().HangUp(); }
    std::string DialUpRemoteAddress() override {
        const std::string address = DialWindow().RemoteAddress();
        return address.empty() ? "1.1.1.1" : address;
    }
    void ClearPicture() override {
        m_control.Picture1().Cls();
        m_control.Display().ShowLayout(m_control.Display().Layout().ScreenMode);
        m_control.InitArrays();
    }
    void StartPlayForward() override { m_control.Player().StartPlayForward(); }

private:
    Vidmora& m_control;
};

// What the image handler asks of the control: its video standard and layout, the camera of the
// one-camera layout, and the browsing windows that playback keeps.
class ControlLiveImages : public LiveImageControl {
public:
    explicit ControlLiveImages(Vidmora& control) : m_control(control) {}

    uint8_t VideoStandardCode() const override { return m_control.VideoStandard; }
    void TakeVideoStandard(uint8_t code) override {
        m_control.SetVideoStandard(code == 1 ? 1 : 0);
        m_control.VideoStandard = code;
        // The layout is built again for the new standard, as the container's puts would.
        for (const auto& [id, value] : {std::pair{kFullScreenModeId, int16_t(1)},
                                        std::pair{kMultiScreenModeId, int16_t(30)}}) {
            com::Variant argument = com::Variant::Integer(value);
            if (const com::DispStatus status = m_control.Invoke(id, com::DISPATCH_PROPERTYPUT,
                                                                std::span(&argument, 1), nullptr);
                !status.ok()) {
                win::ReportWarning("the layout for the new video standard: " +
                                   status.error().description);
            }
        }
    }
    int32_t PlayCamera() const override { return m_control.Player().PlayCamera(); }
    bool ReportBlockAndField() const override { return m_control.Player().InfoWithPosition; }
    void PositionPlayPointer(int32_t entry) override {
        m_control.Browse().PlayFromDiskViewEntry(entry);
    }
    void EndOfPlay() override { m_control.Player().EndOfUnitData(); }
    void StepOneField(bool forward) override { (void)m_control.Player().StepOneField(forward); }
    BrowseWindows& Browse() override { return m_control.Browse(); }
    UnitImageRecording& Recording() override { return m_control.Recording(); }
    ExportWindow& Export() override { return m_control.Browse().Export(); }
    void ShowMessage(const std::string& text, const std::string& title) override {
        vb::MsgBox(text, vb::vbExclamation, title);
    }

private:
    static constexpr com::DISPID kFullScreenModeId = 0x68030007;
    static constexpr com::DISPID kMultiScreenModeId = 0x68030008;
    Vidmora& m_control;
};

} // namespace

void Vidmora::AttachReplyHandlers() {
    readerctl::UnitLink* link = Link();
    if (!link) {
        m_unitReplies.reset();
        return;
    }
    if (!m_liveImages) {
        m_liveImages = std::make_unique<ControlLiveImages>(*this);
    }
    m_unitReplies = std::make_unique<UnitReplies>(*this, *link, *m_liveImages, m_diskReplies.get(),
                                                  m_clip.get());
    link->SetReplyHandlers(m_unitReplies.get());
}

void Vidmora::AttachUnitLink() {
    m_linkNeighbours = std::make_unique<ControlLinkNeighbours>(*this);
    // A played mobile unit's recording tells its position and its picked hits to the relays.
    m_playback->Mobile().DatabaseEvents = [this]() -> MobileUnitDatabaseEvents* {
        readerctl::UnitLink* current = Link();
        return current != nullptr ? &current->Relays() : nullptr;
    };
    readerctl::UnitLink* link = Link();
    if (!link) {
        return;
    }
    link->SetNeighbours(m_linkNeighbours.get());
    // A mobile unit's call is recorded into its own database file.
    link->SetMobileDatabaseFactory([] { return std::make_unique<readerctl::clsrqdbaccess>(); });
    AttachReplyHandlers();
    m_commands.Add(link->Commands());
    // The first mobile unit that calls makes the call handler; each call runs in a call window
    // of its own, its database in DataFolder.
    link->Relays().SetCallHandlerFactory([this, link] {
        return MakeCallHandler(*this, *link, [this, link] {
            RQ9CallServices services;
            services.dataFolder = [this] { return m_settings.DataFolder; };
            services.badgeText = [link] { return link->LinkFlags().callBadgeID; };
            services.sendTimeoutMs =
                static_cast<uint32_t>(std::max(1, m_settings.Bandwidth.ConnectionTimeout)) * 1000;
            return MakeRQ9CallSession(std::move(services));
        });
    });
    // Custom 185: the mobile units' call list, once a unit has called.
    m_commands.Add(CallListCommands([this]() -> MobileCallHandler* {
        readerctl::UnitLink* current = Link();
        return current ? current->Relays().CallHandler() : nullptr;
    }));
    m_sourceHandlers.Add(link->SourceCommands());
    tmrTimeout.onTimer = [this] {
        if (readerctl::UnitLink* current = Link()) {
            current->tmrTimeout_Timer();
        }
    };
    tmrMenuBlockUpload.onTimer = [this] {
        if (readerctl::UnitLink* current = Link()) {
            current->tmrMenuBlockUpload_Timer();
        }
    };
}

} // namespace mor::readerctl
