#pragma once
// What the unit link asks of the parts of the control that other work fills in: the server's
// request handler, the windows and databases a tear-down closes, the dial-up line, and the play
// state. Each does nothing (or fails, for dialling) until its part is there.

#include <cstdint>
#include <string>
#include <vector>

namespace mor::readerctl {

class UnitLinkNeighbours {
public:
    virtual ~UnitLinkNeighbours() = default;

    // A viewer's requests.
    virtual void HandleRemoteRequest(const std::vector<uint8_t>& frame) { (void)frame; }
    // The disk view's new-data box (GenericEvent 0 of the link).
    virtual void DiskViewDataFlags(uint8_t flags) { (void)flags; }

    // Dialling the link entry's number: 0 connected, 3 cancelled, anything else failed.
    virtual int16_t DialNumber(const std::string& number) {
        (void)number;
        return 1;
    }
    virtual void WaitAWhile(int16_t seconds) { (void)seconds; }
    virtual void HangUp() {}
    // Where the unit answers once the call is up: the far end's address on the link.
    virtual std::string DialUpRemoteAddress() { return "1.1.1.1"; }

    // Play stops (a link that closed); the selection frame on the picture hides.
    virtual void StopPlaying() {}
    virtual void HideSelectionFrame() {}
    // A new source: the camera table, the unit's identity record, the 32-camera file flag,
    // the activity search.
    virtual void ResetConnectionTables() {}
    virtual void ResetActivitySearch() {}
    // The ATM/POS text window's log is cleared at a connect.
    virtual void ClearAtmLog() {}
    // The tear-down: the unit's windows, the record databases, the mobile unit's audio, and
    // the picture laid out afresh.
    virtual void CloseConnectionWindows() {}
    virtual void CloseRecordDatabases(uint8_t unitKind) { (void)unitKind; }
    virtual void ClearPicture() {}

    // Playback mode: play starts forward.
    virtual void StartPlayForward() {}
};

} // namespace mor::readerctl
