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
    virtual void HandleRemoteRequest(const std::vector<uint8_t>& frame) = 0;
    // The disk view's new-data box (GenericEvent 0 of the link).
    virtual void DiskViewDataFlags(uint8_t flags) = 0;

    // Dialling the link entry's number: 0 connected, 3 cancelled, anything else failed.
    virtual int16_t DialNumber(const std::string& number) = 0;
    virtual void WaitAWhile(int16_t seconds) = 0;
    virtual void HangUp() = 0;
    // Where the unit answers once the call is up: the far end's address on the link.
    virtual std::string DialUpRemoteAddress() = 0;

    // Play stops (a link that closed); the selection frame on the picture hides.
    virtual void StopPlaying() = 0;
    // Play runs: the engine asks the unit for pictures.
    virtual bool Playing() const = 0;
    virtual void HideSelectionFrame() = 0;
    // A new source: the camera table, the unit's identity record, the 32-camera file flag,
    // the activity search.
    virtual void ResetConnectionTables() = 0;
    virtual void ResetActivitySearch() = 0;
    // The ATM/POS text window's log is cleared at a connect.
    virtual void ClearAtmLog() = 0;
    // The tear-down: the unit's windows, the record databases, the mobile unit's audio, and
    // the picture laid out afresh.
    virtual void CloseConnectionWindows() = 0;
    virtual void CloseRecordDatabases(uint8_t unitKind) = 0;
    virtual void ClearPicture() = 0;

    // Playback mode: play starts forward.
    virtual void StartPlayForward() = 0;
};

} // namespace mor::readerctl
