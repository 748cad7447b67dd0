// A soak of the links between consoles: a master and 20 slaves on loopback, the master's unit
// reporting at ten times what a 9600-baud line carries (1920 reports a second) and every slave
// reporting at that pace too, while a proxy cuts the connections at random. Every report must
// reach every peer once and in order; the counters give messages a second and the time from
// a report queued at the master to its arrival at a slave. Beside it, a bare loop of 7-byte
// sends and receives on one loopback connection.
#include "console/netlink/CMasterLink.h"
#include "console/netlink/CSlaveLink.h"
#include "platform/base/Format.h"
#include "support/TcpTestPeers.h"

#include "SchedWait.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The soak runs this many slaves, numbered from 0. Each is keyed in the profile by one character
// and named with two digits, and AddEvent reads those two digits back, so the number must stay
// below 100.
constexpr int kSlaves = 20;
constexpr double kLineFramesPerSecond = 9600.0 / 10.0 / 5.0;
// 9600 / 10 / 5 gives 192 frames a second, and ten times that is 1920.
constexpr double kReportsPerSecond = 10 * kLineFramesPerSecond;

// A console reduced to a profile and what the soak counts.
class BenchHost : public NetLinkHost {
public:
    // The snapshot is empty but never null, and it is not replaced later, so SiteSnapshot can hand
    // it out without the lock.
    BenchHost() : m_sites(std::make_shared<mor::devices::SerialSiteSnapshot>()) {}

    void AddEvent(const std::string& text) override {
        // The master's record of a slave's report: "ALARM %u Armed.\tInvalid SiteS07".
        unsigned number = 0;
        if (std::sscanf(text.c_str(), "ALARM %u Armed.", &number) == 1 && text.size() >= 3) {
            // The sender is known only by the last two characters of the line: "...SiteS07" gives
            // slave 7. This ties the method to the "S%02d" names the soak writes into the master's
            // profile; a name not ending in digits would make stoi throw.
            const int slave = std::stoi(text.substr(text.size() - 2));
            std::lock_guard guard(m_lock);
            m_fromSlaves[slave].push_back(static_cast<int>(number));
        }
    }
    void LogLine(const std::string&) override {}
    void PostMessageBox(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    void ShowNetworkUsers(const std::vector<std::string>&) override {}
    // The lock is taken inside ProfileText and must not be held here too, since std::mutex is not
    // recursive. A missing entry and an empty one both give the default; any other text must start
    // with a number, or stoi throws.
    int ProfileInt(const std::string& section, const std::string& entry, int value) override {
        const std::string text = ProfileText(section, entry);
        return text.empty() ? value : std::stoi(text);
    }
    std::string ProfileText(const std::string& section, const std::string& entry) override {
        std::lock_guard guard(m_lock);
        const auto found = m_profile.find(section + "/" + entry);
        return found == m_profile.end() ? std::string() : found->second;
    }
    void WriteProfileInt(const std::string& section, const std::string& entry, int value) override {
        Set(section, entry, std::to_string(value));
    }
    bool InProgrammingMode() const override { return false; }
    mor::devices::AlarmStateTable& AlarmStates() override { return m_alarms; }
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> SiteSnapshot() const override {
        return m_sites;
    }
    void RemoveActiveAlarm(int) override {}
    void CountAcknowledgedAlarm() override {}
    void RedrawSite(int, bool) override {}
    void ReportModule(int, bool) override {}
    void ApplyPointReport(int point, char) override {
        // The time is taken before the lock, so waiting for a reader of the lists does not count
        // as link latency.
        const auto now = Clock::now();
        std::lock_guard guard(m_lock);
        m_fromMaster.push_back({point, now});
    }
    void ApplyStatusContactReport(int point, char letter) override {
        // Both kinds of report go into one list, so the order check covers a number whichever of
        // the two calls delivers it.
        ApplyPointReport(point, letter);
    }
    void QueueSerialCommand(const std::string&) override {}

    void Set(const std::string& section, const std::string& entry, std::string value) {
        std::lock_guard guard(m_lock);
        m_profile[section + "/" + entry] = std::move(value);
    }

    struct Arrival {
        int number;
        Clock::time_point when;
    };
    // Returns a copy made under the lock, so the soak can examine it while reports are still being
    // appended.
    std::vector<Arrival> FromMaster() const {
        std::lock_guard guard(m_lock);
        return m_fromMaster;
    }
    std::vector<int> FromSlave(int slave) const {
        std::lock_guard guard(m_lock);
        // A lookup that adds nothing: a slave not heard from yet gives an empty list.
        const auto found = m_fromSlaves.find(slave);
        return found == m_fromSlaves.end() ? std::vector<int>{} : found->second;
    }

private:
    // Guards the profile and both lists of arrivals, which the soak reads while the links run. It
    // is mutable so that the const readers can lock it.
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_profile;
    std::vector<Arrival> m_fromMaster;
    std::map<int, std::vector<int>> m_fromSlaves;
    mor::devices::AlarmStateTable m_alarms;
    std::shared_ptr<const mor::devices::SerialSiteSnapshot> m_sites;
};

// The numbers a peer must have received after `count` reports. They wrap at the table's size, just
// as the sending loop wraps them, so a report is identified by its position in the list and not by
// its number alone.
std::vector<int> Expected(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        numbers.push_back(i % mor::devices::AlarmStateTable::Size);
    }
    return numbers;
}

void BM_SoakMasterAndSlaves(benchmark::State& state) {
    const auto soak = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        // The host is declared before the link that refers to it, so it is destroyed after it. The
        // slaves' hosts and flags below follow the same rule.
        BenchHost masterHost;
        masterHost.Set("Settings", "NumberOfClients", std::to_string(kSlaves));
        masterHost.Set("Network", "ListenPort", "0");
        masterHost.Set("Machine Decorated Name", "/", "Head Office");
        for (int k = 0; k < kSlaves; ++k) {
            // The key is one character counted up from '0', so it runs past the digits: slave 10
            // is ':' and slave 19 is 'C'. The slave's "Own Name" below must be formed the same
            // way.
            masterHost.Set("Network", std::string(1, static_cast<char>('0' + k)), "127.0.0.1");
            masterHost.Set("Machine Decorated Name", std::string(1, static_cast<char>('0' + k)),
                           mor::Format("S%02d", k));
        }
        CMasterLink::SilenceTable silence;
        CMasterLink master(masterHost, silence);
        if (!master.MasterNetInit() || !master.StartMasterNetThreads()) {
            state.SkipWithError("master not on line");
            return;
        }
        // Made once the master is on line, because it needs the master's actual port. The slaves
        // are given the proxy's port instead, so a cut can reach their links.
        tcptest::CuttingProxy proxy(master.ListenPort());

        std::vector<std::unique_ptr<BenchHost>> slaveHosts;
        std::vector<std::unique_ptr<std::atomic<int>>> linkUp;
        // Declared last of the three, so on an early return the links go before the hosts and
        // flags they refer to. The unique_ptrs keep those objects in place while the vectors grow.
        std::vector<std::unique_ptr<CSlaveLink>> slaves;
        SlaveLinkTimings timings;
        // Cuts come about every 250 ms on average, so the redial times are set short against that.
        timings.redialFirstMs = 10;
        timings.redialMaxMs = 100;
        for (int k = 0; k < kSlaves; ++k) {
            auto host = std::make_unique<BenchHost>();
            host->Set("Machine Name", "Own Name", std::string(1, static_cast<char>('0' + k)));
            host->Set("Settings", "NumberOfClients", std::to_string(kSlaves));
            host->Set("Machine Decorated Name", std::string(1, static_cast<char>('0' + k)),
                      "slave");
            host->Set("Network", "MasterHost", "127.0.0.1");
            host->Set("Network", "MasterPort", std::to_string(proxy.Port()));
            linkUp.push_back(std::make_unique<std::atomic<int>>(0));
            auto slave = std::make_unique<CSlaveLink>(*host, *linkUp.back(), timings);
            slave->SlaveNetConnect();
            // The result is dropped here; a slave that did not start shows up as missing reports
            // in the final comparison.
            static_cast<void>(slave->StartSlaveNetThread());
            slaveHosts.push_back(std::move(host));
            slaves.push_back(std::move(slave));
        }

        // Both ends report at the same pace, in steps of 10 ms, with cuts at random.
        const benchtool::SchedWait waitBefore = benchtool::ReadSchedWait();
        // The fixed seed gives the same sequence of draws in every run.
        std::mt19937 random(23);
        // Entry i is the time report i was queued at the master; the latencies below pair it with
        // arrival i at each slave.
        std::vector<Clock::time_point> queued;
        const auto start = Clock::now();
        const auto step = std::chrono::milliseconds(10);
        // 1920 / 100 is 19.2, cut to 19, so the pace really offered is 1900 reports a second each
        // way.
        const int perStep = static_cast<int>(kReportsPerSecond / 100);
        int sent = 0;
        auto next = start;
        while (Clock::now() - start < soak) {
            for (int i = 0; i < perStep; ++i, ++sent) {
                // Taken before the call, so the cost of queueing is part of the latency.
                queued.push_back(Clock::now());
                const int number = sent % mor::devices::AlarmStateTable::Size;
                // One call serves all the slaves, while in the other direction each slave sends
                // the number itself.
                master.QueueAlarmForSlaves(number, 'V');
                for (auto& slave : slaves) {
                    slave->SendToMaster('a', number, -1);
                }
            }
            // One step in 25 cuts: over 3 s, some 300 steps, that is about 12 cuts.
            if (random() % 25 == 0) {
                proxy.CutNow();
            }
            // The next step is counted from the schedule and not from the present time, so after a
            // late step the sleeps shorten until the pace is caught up.
            next += step;
            std::this_thread::sleep_until(next);
        }
        const auto sending = Clock::now() - start;

        // Everything arrives, once and in order, within a bound.
        const std::vector<int> expected = Expected(sent);
        // Looks only at how many reports arrived. A doubled report can satisfy it early, but the
        // exact comparison below then fails the run.
        const auto complete = [&] {
            for (int k = 0; k < kSlaves; ++k) {
                if (slaveHosts[static_cast<size_t>(k)]->FromMaster().size() < expected.size() ||
                    masterHost.FromSlave(k).size() < expected.size()) {
                    return false;
                }
            }
            return true;
        };
        const auto bound = Clock::now() + std::chrono::seconds(60);
        // Polled every 20 ms, so the elapsed time can run slightly past the last arrival. When the
        // bound passes, the loop just ends and the comparison reports what is missing.
        while (!complete() && Clock::now() < bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto elapsed = Clock::now() - start;
        const benchtool::SchedWait waited = benchtool::ReadSchedWait() - waitBefore;

        std::vector<double> latencyUs;
        bool exact = true;
        for (int k = 0; k < kSlaves; ++k) {
            const auto arrivals = slaveHosts[static_cast<size_t>(k)]->FromMaster();
            std::vector<int> numbers;
            for (size_t i = 0; i < arrivals.size(); ++i) {
                numbers.push_back(arrivals[i].number);
                // Pairing by position holds only if nothing was lost, doubled or reordered; when
                // something was, the run is skipped before these latencies are reported. The check
                // also keeps surplus arrivals from reading past the end of `queued`.
                if (i < queued.size()) {
                    latencyUs.push_back(
                        std::chrono::duration<double, std::micro>(arrivals[i].when - queued[i])
                            .count());
                }
            }
            // Equality of the whole lists checks count, content and order at once, in both
            // directions.
            const bool fine = numbers == expected && masterHost.FromSlave(k) == expected;
            if (!fine) {
                std::fprintf(stderr, "slave %d: %zu of %zu from the master, %zu to it\n", k,
                             numbers.size(), expected.size(), masterHost.FromSlave(k).size());
            }
            exact = exact && fine;
        }
        // The links are closed before the result is judged, so a failed run closes them as well.
        for (auto& slave : slaves) {
            slave->SlaveNetClose();
        }
        master.MasterNetClose();
        if (!exact) {
            state.SkipWithError("a report was lost, doubled or out of order");
            return;
        }
        std::sort(latencyUs.begin(), latencyUs.end());
        // Needs the sorted list. The position is rounded down: of 201 values, 0.5 takes index 100
        // and 1.0 the last, index 200.
        const auto at = [&](double share) {
            return latencyUs.empty()
                       ? 0.0
                       : latencyUs[static_cast<size_t>(share * (latencyUs.size() - 1))];
        };
        // Each number goes to 20 slaves and comes from 20 slaves, 40 messages in all: 5700 numbers
        // make 228,000.
        const double messages = 2.0 * kSlaves * sent;
        state.counters["messages"] = messages;
        // Divides by the time up to the last arrivals, where "offered/s" divides by the sending
        // time alone; a gap between the two shows how long the links took to drain.
        state.counters["messages/s"] = messages / std::chrono::duration<double>(elapsed).count();
        state.counters["offered/s"] = messages / std::chrono::duration<double>(sending).count();
        state.counters["cuts"] = proxy.Cuts();
        state.counters["latency_p50_us"] = at(0.5);
        state.SetLabel("yardstick: BM_BareSevenByteLoop, a bare 7-byte loopback round trip");
        state.counters["latency_p99_us"] = at(0.99);
        state.counters["latency_max_us"] = at(1.0);
        // What the slow runs waited on: a core (the threads' run-queue wait).
        state.counters["runqueue_wait_ms"] = waited.runQueueSeconds * 1e3;
        state.counters["involuntary_switches"] = double(waited.involuntarySwitches);
    }
}
// The argument is the sending time in milliseconds. The counters are assigned, not summed, so they
// describe a single soak.
BENCHMARK(BM_SoakMasterAndSlaves)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One loopback connection: 7 bytes out, 7 bytes back, as small as a message gets.
void BM_BareSevenByteLoop(benchmark::State& state) {
    int port = 0;
    const int listener = tcptest::ListenLoopback(port);
    // The connection completes in the listener's backlog, so one thread can connect first and
    // accept afterwards.
    const int client = tcptest::ConnectLoopback(port);
    const int server = ::accept(listener, nullptr, nullptr);
    // Without TCP_NODELAY, a small send could be held back until the one before it was
    // acknowledged, and the loop would measure that wait.
    const int yes = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const char message[7] = {'~', '1', 'V', 10, 0, 'x', 'x'};
    char buffer[7];
    for (auto _ : state) {
        ::send(client, message, sizeof message, 0);
        size_t got = 0;
        // TCP is a byte stream and may deliver the 7 bytes in pieces, so the read goes on until
        // the buffer is full.
        while (got < sizeof buffer) {
            const ssize_t n = ::recv(server, buffer + got, sizeof buffer - got, 0);
            if (n <= 0) {
                state.SkipWithError("loopback closed");
                break;
            }
            got += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(buffer);
    }
    // One item is one 7-byte message, which makes the reported item rate comparable with the
    // soak's "messages/s".
    state.SetItemsProcessed(state.iterations());
    ::close(client);
    ::close(server);
    ::close(listener);
}
BENCHMARK(BM_BareSevenByteLoop);

} // namespace
