// The unit link hooked to the control: its rows of Custom, the request time-out and menu-block
// timers, and what a link that ends asks of the control's picture, play and windows.
#include "readerctl/control/Vidmora.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/unitlink/frmDialup.h"

namespace mor::readerctl {

namespace {

class ControlLinkNeighbours : public UnitLinkNeighbours {
public:
    explicit ControlLinkNeighbours(Vidmora& control) : m_control(control) {}

    void StopPlaying() override { m_control.Player().StopPlay(); }
    void HideSelectionFrame() override { m_control.Shape2->visible = false; }
    void ResetConnectionTables() override { ResetCameraTable(); }
    void CloseConnectionWindows() override {
        for (const char* window : {"frmATMText", "frmDiskView", "frmSearchResults", "frmDisplay",
                                   "frmPanTiltZoom", "frmEventSearchProgress"}) {
            m_control.CloseMemberWindow(window);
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

} // namespace

void Vidmora::AttachUnitLink() {
    m_linkNeighbours = std::make_unique<ControlLinkNeighbours>(*this);
    readerctl::UnitLink* link = Link();
    if (!link) {
        return;
    }
    link->SetNeighbours(m_linkNeighbours.get());
    m_commands.Add(link->Commands());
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
