// The download run by the serial link against the simulated unit: what was queued and what
// the unit sent around the download is neither lost nor taken for an answer.
#include "devices/SerialLinkTestSupport.h"

#include "console/devices/SerialLinkMessages.h"
#include "console/devices/SwitcherDownloadRecords.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/services/AppFlags.h"
#include "console/site/CSwitcher.h"
#include "platform/win/SerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace mor::devices;

// Keeps only the errors, since the test asks just that the download reported none. Status and
// progress are dropped.
class NoticeRecorder : public DownloadObserver {
public:
    void OnStatus(const std::string&) override {}
    void OnProgress(int) override {}
    void OnError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// Returns lines.size() when the text is absent, so a caller must compare the result with the size
// before taking it as a position.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
}

using DownloadOnTheLink = SimulatedUnitLink;

TEST_F(DownloadOnTheLink, QueuedStopsAndAnAlarmAtTheHandshakeAreKept) {
    auto sites = std::make_shared<SerialSiteSnapshot>();
    sites->alarmSites[12].mapName = "Lobby";
    m_host.publisher.Publish(sites);
    m_table.Store(12, AlarmState::Monitored | AlarmState::IsAlarmPoint);
    SerialLinkTimings timings;
    timings.watchdogPeriodMs = 10;
    OpenLink(timings);
    Sync();

    DownloadMailbox mailbox;
    NoticeRecorder notices;
    DownloadHandler download =
        MakeDownloadHandler(mailbox, notices, DownloadWaits::WithoutPauses(3000));
    m_link->SetDownloadHandler([&](DownloadKind kind, mor::win::SerialPort& port,
                                   mor::win::CEvent& stop, const FrameByteSink& frameBytes) {
        // An alarm comes in just as the download starts, and a stop is queued meanwhile.
        Unit("frame @V012");
        // Holds the download back until the five bytes of "@V012" wait unread in the port, for at
        // most 1000 * 10 ms. A failed query counts as no bytes. The handshake then really meets
        // the alarm.
        for (int i = 0; i < 1000 && port.BytesWaiting().value_or(0) < 5; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Queued while the serial thread is busy in this handler, so it has to wait in the queue
        // until the download is over.
        m_queue.QueueSerialCommand(MakeSerialCommand(2, 'u', 0));
        // The operator's view timer runs on; a long download is no breach.
        for (int i = 0; i < 2 * CSerialLink::SilenceLimitTicks; ++i) {
            m_link->CountViewTimerTick();
        }
        std::this_thread::sleep_for(50ms); // several watchdog periods
        return download(kind, port, stop, frameBytes);
    });
    CSwitcher sw;
    bool hasSite[3] = {false, false, true};
    DownloadPlan plan;
    plan.switchers = true;
    plan.monitorCount = 1;
    plan.monitors = {{0, BuildSwitcherRecords(sw, hasSite)}};
    // The plan is posted before the flag is set, so the handler finds it as soon as the request is
    // served.
    mailbox.Post(DownloadKind::Switchers, plan);

    // Queued ahead of the request, so this stop must go out before the handshake.
    m_queue.QueueSerialCommand(MakeSerialCommand(1, 'u', 0));
    SetAppFlags(AppFlag::DownloadSwitchers);
    ASSERT_TRUE(m_host.WaitUntil([] { return !TestAppFlags(AppFlag::SerialRequests); }));
    ASSERT_TRUE(WaitForCount("002u00~", 1));
    ASSERT_TRUE(WaitForCount("012+01~", 1));

    EXPECT_TRUE(notices.errors.empty());
    const std::vector<std::string> record = Record();
    const size_t handshake = IndexOf(record, "085q00~");
    const size_t end = IndexOf(record, "record 3AFFFF000000");
    // Proves that the last record was found, as a missing one would give record.size(). The two
    // lines expected behind it are known to be present from the waits above.
    ASSERT_LT(end, record.size());
    EXPECT_LT(IndexOf(record, "001u00~"), handshake);
    EXPECT_GT(IndexOf(record, "002u00~"), end);
    EXPECT_GT(IndexOf(record, "012+01~"), end);
    // The V frame was applied to the point and not just acknowledged, although it lay in the port
    // when the download began.
    EXPECT_EQ(m_table.Get(12).value() & 0x11, 0x11u);
    // Twice the silence limit was ticked during the download, and still no breach was posted.
    EXPECT_TRUE(m_host.PostsOf(SerialLinkMessage::LinkBreach).empty());
}

} // namespace
