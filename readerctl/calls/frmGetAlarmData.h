#pragma once
// "Alarm Received": one recorder's alarm call, from the listener's connection request until the
// call ends. The window takes the request only to learn who calls, calls the recorder back on
// its port 1024 and drives the requests of the unit protocol on a 1 ms tick: connection, unit
// status, unit actions (and the connection history when the unit asks for it), alarm
// information, then for every planned image set the read pointer and one request per image.
// What comes back is stored in the alarm database. When everything is fetched the window
// unloads (closing the connection) or, with AutoDisconnect off, hides and holds the connection
// for the control.
//
// A reply that is cut, malformed or never comes ends the download with a log line: only a
// whole message restarts the 20 s reply time-out, a failed callback ends it at once, and a
// request goes out only once the one before it has left.

#include "platform/vb/VbForm.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/calls/AlarmRecords.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsAlmDBAccess;

// What a held connection leaves the control: where it is and where its play starts.
struct AlarmHandOver {
    std::string kind; // "0" network, "1" telephone line
    std::string address;
    uint32_t blockNumber = 0;
    uint8_t fieldNumber = 0;
};

// The socket object's relayed events of a held connection (codes 0 handed over, 1 sent,
// 2 data arrived with its byte count, 3 closed, 6 keep-alive, 9 error with its text).
using AlarmSocketEventHandler = std::function<void(int16_t code, const std::string& value)>;

class frmGetAlarmData : public vb::VbForm, private UnitPacketSink {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int32_t kUnitPort = 1024;
    static constexpr uint32_t kReplyTimeoutMs = 20000;
    static constexpr uint32_t kAnswerCloseMs = 2000;
    static constexpr uint32_t kKeepAliveMs = 5000;
    // Unread bytes a held connection may gather before it is closed.
    static constexpr int32_t kHeldUnreadCapBytes = 1 << 20;
    // Alarm-information passes of one call; a unit that reports new alarms for ever is left.
    static constexpr int kMostAlarmPasses = 8;

    struct Services {
        clsAlmDBAccess* database = nullptr;
        AlarmImageCounts imageCounts{5, 10, 5};
        bool autoDisconnect = true;
        // The held connection's place, for the control's SelectedAddressEntry and
        // PendingPlayPosition.
        std::function<void(const AlarmHandOver&)> handOver;
        AlarmSocketEventHandler socketEvent;
        int32_t unitPort = kUnitPort;
    };

    explicit frmGetAlarmData(Services services);
    ~frmGetAlarmData() override;

    // Takes the listener's request, calls the caller back and starts the download. The window
    // is loaded here when it is not yet.
    void Init(int32_t requestID);
    // Builds one request and hands it to the callback socket; nothing is sent unless it is
    // connected. Always 0.
    int16_t SendRequest(int16_t& request, int32_t& param1, int32_t& param2);

    // The download as it stands.
    int16_t State() const { return m_state; }
    const std::string& CallerAddress() const { return m_callerAddress; }
    std::string StatusText() const;
    int ProgressValue() const;
    int ProgressMax() const;
    const std::vector<AlarmCameraEntry>& Entries() const { return m_plan.entries; }
    bool Finished() const { return m_finished; }

    // Ends the download as the program does (the monitor stopping): the window unloads.
    void CloseDownload();

    // The sequence without a socket, for tests and fuzzing: started as a call-back that has
    // just asked for the connection (nothing is sent while unconnected), the unit's bytes handed
    // to the packet reader as the socket's arrivals hand them, one tick of tmrUpdate.
    void StartUnconnectedForTests();
    void DataArrivalForTests(std::span<const uint8_t> bytes) { m_reader.DataArrival(bytes); }
    void TickForTests() { tmrUpdate_Timer(); }
    // Raised once the download has ended and the window is gone; the owner may then drop it
    // (not from inside the event).
    std::function<void()> onFinished;

private:
    void OnLoaded();
    void tmrUpdate_Timer();
    void tmrTimeout_Timer();
    void tmrTimeout2_Timer();
    void wskIO_Connect();
    void wskIO_DataArrival(int32_t bytesTotal);
    void wskIO_Close();
    void wskIO_Error(int number, const std::string& description);
    void wskIO_SendComplete();
    void OnDownloadUnload();

    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    // The alarm download waits for whole replies only: no 2 MiB blocks, no arrival notices
    // (its time-out is the request's), no short commands.
    void GenericEvent(int16_t, uint8_t) override {}
    void GenericEventLong(int16_t, int32_t) override {}
    void CommandReceived(const std::vector<uint8_t>&) override {}
    void ConnectionReply(uint8_t type, const std::vector<uint8_t>& payload);
    void UnitStatusReply(uint8_t type, const std::vector<uint8_t>& payload);
    void AlarmInfoReply(uint8_t type, const std::vector<uint8_t>& payload);
    void UnitActionReply(uint8_t type, const std::vector<uint8_t>& payload);
    void HistoryReply(uint8_t type, const std::vector<uint8_t>& payload);
    void ImageReply(uint8_t type, const std::vector<uint8_t>& payload);
    struct ReplyRoute {
        uint8_t messageClass;
        uint8_t messageType;
        void (frmGetAlarmData::*handle)(uint8_t type, const std::vector<uint8_t>& payload);
    };
    static const ReplyRoute kReplyRoutes[];

    void ProcessAlarmData(const std::vector<uint8_t>& payload);
    void StartEntry();
    void NextEntry();
    void EndEntry();
    void Finish();
    void Hold();
    void Log(const std::string& text);
    // A reply the download cannot go on from: logged, and the download ends.
    void LogAndFinish(const std::string& text);
    void RestartTimeout();
    void Send(int16_t request, int32_t param1 = 0, int32_t param2 = 0);
    void SetStatus(const std::string& text);
    std::string StatusFor(int16_t state) const;

    Services m_services;
    vb::VbWinsock wskAnswer;
    vb::VbWinsock wskIO;
    UnitPacketReader m_reader{*this};

    int16_t m_state = 0;
    bool m_busy = false;
    bool m_sending = false;
    bool m_operatorClosed = false;
    bool m_finished = false;
    std::string m_callerAddress;
    UnitTime m_logTime = 0;
    bool m_logTimeKnown = false;
    std::vector<uint8_t> m_unitStatus;
    std::string m_unitSerialNumber;
    AlarmInfoPlan m_plan;
    int m_alarmPasses = 0;

    size_t m_entryIndex = 0;
    int m_lastRecord = -1;
    int32_t m_alarmGroup = 0;
    int32_t m_lastAlarmInfoIndex = 0;
    int32_t m_unitStatusIndex = 0;
    AlarmCameraEntry m_entry;
    uint32_t m_imagesReceived = 0;
    bool m_alarmPending = false;
    bool m_historyWanted = false;
    uint32_t m_keepAliveTick = 0;
    std::string m_status;
};

} // namespace mor::readerctl
