#pragma once
// "RQ9 Call Received": one mobile unit's call, from the listener's connection request until the
// call ends. The hidden window takes the request only to learn who calls, calls the unit back
// on its port 1024 and drives the requests on a 100 ms tick: connection, unit status, reason
// for the call; an alarm waits for the operator, who accepts it (the camera titles and then the
// alarm's images are fetched into a recording database of the call's own), views it live and
// disconnects it (the operator's alarm settings are written first). An accepted call that the
// unit or the link ends writes them too, with the notes the call list holds.
//
// A unit cannot hold a slot for ever or write outside the data folder: a send that does not
// leave within the connection time-out, a reply that never comes (20 s, except while the call
// waits for the operator), a reply too short for what it must carry and a closed connection all
// end the call with a log line; the vehicle id enters the file name only as letters, digits,
// "-" and "_", and an existing file is never replaced.

#include "platform/vb/VbForm.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/calls/RQ9CallSession.h"
#include "readerctl/calls/RQ9Upload.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsrqdbaccess;

// What a call needs of the control.
struct RQ9CallServices {
    // DataFolder as the container last set it; read when the call's file is named and made.
    std::function<std::string()> dataFolder;
    // The operator's badge identity (the first badge text), stored with the alarm settings.
    std::function<std::string()> badgeText;
    // Where the unit answers the call-back.
    int32_t unitPort = 1024;
    // CONNECTIONTIMEOUT: the longest a request may take to leave.
    uint32_t sendTimeoutMs = 5000;
    // Told of the call's database once it is open (a test sets its limits here).
    std::function<void(clsrqdbaccess&)> databaseOpened;
};

std::unique_ptr<RQ9CallSession> MakeRQ9CallSession(RQ9CallServices services);

class frmProcessRQ9Call : public vb::VbForm, public RQ9CallSession, private UnitPacketSink {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int32_t kUnitPort = 1024;
    static constexpr uint32_t kTickMs = 100;
    static constexpr uint32_t kAnswerCloseMs = 2000;
    static constexpr uint32_t kReplyTimeoutMs = 20000;
    // The upload stopped because the database refused a row; waits for the operator.
    static constexpr int16_t kUploadStopped = 17;

    explicit frmProcessRQ9Call(RQ9CallServices services);
    ~frmProcessRQ9Call() override;

    // RQ9CallSession.
    Result<void> Init(int32_t requestId, int32_t slot, RQ9CallHandlerEvents& handler) override;
    void ControlStateMachine(int32_t command) override;
    void WriteAlarmSettingsToDatabase(const std::string& acknowledge, const std::string& irNumber,
                                      const std::string& comments,
                                      const std::vector<std::string>& actions,
                                      const std::vector<std::string>& actionTimes) override;
    void Unload() override;

    // 1 when the call-back is not connected (nothing sent), else 0 once the request has left,
    // the connection failed or the send timed out.
    int32_t SendRequest(int16_t request, int32_t param1, int32_t param2);

    // The call as it stands.
    int16_t RqCallState() const { return m_state; }
    const std::string& StatusText() const { return m_status; }
    const std::string& CallFileName() const { return m_callFileName; }
    const std::string& CallFilePath() const { return m_callFilePath; }
    const std::string& UnitAddress() const { return m_unitAddress; }
    const RQ9VersionInfo& VersionInfo() const { return m_version; }
    int32_t ImageCount() const { return m_imageCount; }
    bool AckFlag() const { return m_ackFlag; }
    bool ViewingLive() const { return m_viewingLive; }
    bool HasDatabase() const { return m_database != nullptr; }
    const std::vector<uint8_t>& TitlesCopy() const { return m_titlesCopy; }
    bool Ended() const { return m_ended; }

    // The call without a socket, for tests and fuzzing: started in `slot` as a call-back not
    // connected yet (nothing is sent), the unit's bytes handed to the packet reader as the
    // socket's arrivals hand them, one tick of tmrUpdate.
    void StartUnconnectedForTests(int32_t slot, RQ9CallHandlerEvents& handler);
    void DataArrivalForTests(const std::vector<uint8_t>& bytes) { HandArrival(bytes); }
    void TickForTests() { tmrUpdate_Timer(); }

private:
    void tmrUpdate_Timer();
    void tmrTimeout_Timer();
    void wskIO_DataArrival();
    void HandArrival(const std::vector<uint8_t>& bytes);
    // What a call-back's start sets: the call's names, state 1, the unit last heard now.
    void StartCall();
    void wskIO_Close();
    void wskIO_Error(int number, const std::string& description);
    // Closes the database and the sockets, unloads the window and reports code 0.
    void FinishUnload();

    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    // An arrival with packet bytes: the unit is still sending.
    void GenericEventLong(int16_t number, int32_t value) override;
    // A call carries no 2 MiB blocks (no disk view's flags) and no short commands.
    void GenericEvent(int16_t, uint8_t) override {}
    void CommandReceived(const std::vector<uint8_t>&) override {}
    void ConnectionReply(const std::vector<uint8_t>& body);
    void StatusReply(const std::vector<uint8_t>& body);
    void ReasonReply(const std::vector<uint8_t>& body);
    void UploadEndReply(const std::vector<uint8_t>& body);
    void TitlesReply(const std::vector<uint8_t>& body);
    void FirstLayoutImage(const std::vector<uint8_t>& body);
    void SecondLayoutImage(const std::vector<uint8_t>& body);
    void AckRequest(const std::vector<uint8_t>& body);
    struct ReplyRoute {
        uint8_t messageClass;
        uint8_t messageType;
        void (frmProcessRQ9Call::*handle)(const std::vector<uint8_t>& body);
    };
    static const ReplyRoute kReplyRoutes[];

    void ImageReply(const std::vector<uint8_t>& body, ImageLayout layout);
    void Accept();
    bool StoreTitles(const std::vector<uint8_t>& titles);
    void ShowStatus();
    void SetStatus(const std::string& text);
    // A unit the call cannot go on with: logged, and the call ends on the next tick.
    void EndCall(const std::string& why);
    void Log(const std::string& text) const;
    void Report(int32_t code, const std::string& text);
    void MessageBox(const std::string& text, unsigned style) const;

    RQ9CallServices m_services;
    vb::VbWinsock wskAnswer;
    vb::VbWinsock wskIO;
    UnitPacketReader m_reader{*this};
    RQ9CallHandlerEvents* m_handler = nullptr;
    std::unique_ptr<clsrqdbaccess> m_database;

    int16_t m_state = 0;
    bool m_stepBusy = false;
    bool m_sendPending = false;
    bool m_viewingLive = false;
    bool m_ackFlag = false;
    bool m_ended = false;
    // An unload asked for inside a tick, a send's wait or a reply: done once they have ended,
    // so nothing of this call runs on after the handler may have dropped it.
    bool m_unloadWanted = false;
    // The call's record (its row of alarm settings) has been written, or the operator's
    // disconnection asked for it.
    bool m_recordWritten = false;
    int m_depth = 0;
    int32_t m_slot = -1;
    int32_t m_imageCount = 0;
    uint64_t m_lastHeardMs = 0;
    std::string m_unitAddress;
    std::string m_receivedText;
    std::string m_dateName;
    std::string m_callFileName;
    std::string m_callFilePath;
    std::string m_status;
    std::vector<uint8_t> m_titlesCopy;
    RQ9VersionInfo m_version;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mor::readerctl
