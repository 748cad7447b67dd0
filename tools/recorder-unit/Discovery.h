#pragma once
// The unit on the network beside its TCP link: it answers the discovery question (FF FF 05 02)
// on UDP port 1024, bound to the wildcard and shared with every other unit of the machine, with
// its 65-byte answer to the asker; and, as a mobile unit, it announces itself ("address TAB
// vehicle id") to a host's port 1024. Options:
//
//   --discovery PORT          answer the question on UDP PORT (1024)
//   --no-discovery            do not answer it
//   --unit-type N             the unit type code of the answer (48)
//   --serial TEXT             the serial number (up to 32 characters; "RU-0001")
//   --unit-name TEXT          the unit name (up to 20 characters; "Recorder unit")
//   --units N                 answer as N units, their addresses counting up from the unit's
//   --discovery-reply HEX     answer with these bytes instead (a short or foreign answer)
//   --announce HOST[:PORT]    announce the unit to HOST (port 1024) at the start and on each
//                             "announce" line of standard input
//   --vehicle ID              the vehicle id announced
//   --announce-address TEXT   the address text announced (the unit's address)
//   --announce-count N        announce N units, their addresses counting up
//
// The texts are UTF-8 here and go out in code page 1252, a byte a character.
//
// Both are done before the unit prints "listening": a test that waits for that line finds the
// question answered from then on and the announcements sent. Once every answer to a question
// has gone out it prints "discovery answered as N units".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace recorderunit {

using Bytes = std::vector<uint8_t>;

struct DiscoveryOptions {
    // The unit's own address: in its answer, and what it announces.
    std::string address = "127.0.0.1";
    int port = 1024; // 0: no answers
    uint8_t unitType = 48;
    std::string serial = "RU-0001";
    std::string name = "Recorder unit";
    int units = 1;
    std::optional<Bytes> rawReply;
    std::string announceHost;
    int announcePort = 1024;
    std::string vehicleId;
    // The address text announced when given (empty too), else the unit's address.
    std::optional<std::string> announceAddress;
    int announceCount = 1;
};

inline constexpr const char* kDiscoveryUsage =
    "  --discovery PORT      answer the discovery question on UDP PORT (1024, the wildcard,\n"
    "                        shared); --no-discovery: do not\n"
    "  --unit-type N, --serial TEXT, --unit-name TEXT   what the answer says (48, RU-0001,\n"
    "                        Recorder unit); --units N answers as N units; once all have\n"
    "                        answered it prints \"discovery answered as N units\"\n"
    "  --discovery-reply HEX answer with these bytes instead\n"
    "  --announce HOST[:PORT] --vehicle ID   announce a mobile unit to HOST at the start and\n"
    "                        on each \"announce\" line (--announce-address TEXT,\n"
    "                        --announce-count N)\n";

// Takes one discovery option of the command line (its value through `next`); false when `arg`
// is none of them. A bad value leaves `error` set.
bool TakeDiscoveryOption(const std::string& arg, const std::function<std::string()>& next,
                         const std::function<std::optional<Bytes>(const std::string&)>& parseHex,
                         DiscoveryOptions& options, std::string& error);

// The 65-byte answer of unit `n` (0 for the unit itself).
Bytes DiscoveryAnswer(const DiscoveryOptions& options, int n);

// Answers on a thread of its own while it lives.
class Discovery {
public:
    explicit Discovery(DiscoveryOptions options);
    ~Discovery();
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;

    // Binds the port and starts answering; false (with the reason on standard error) when the
    // port cannot be bound.
    bool Start();
    // Sends the announcements; the number sent.
    int Announce();

private:
    void Run();
    void Answer();

    DiscoveryOptions m_options;
    int m_socket = -1;
    int m_stop[2] = {-1, -1};
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace recorderunit
