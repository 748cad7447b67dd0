/*
 * Answers a UDP question about the unit and sends its announcements, with settings filled in from
 * command-line options. Start opens the socket and a stop pipe and then a thread, on which Run
 * waits for either and calls Answer when a datagram is there. Announce works on the caller's
 * thread with a socket of its own, and the options are only read once the object is built, so the
 * two threads need no lock. The destructor wakes the thread through the pipe and joins it before
 * it closes the descriptors.
 */
#include "tools/recorder-unit/Discovery.h"

#include "tools/unit-sim/HexText.h"
#include "tools/unit-sim/WireText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace recorderunit {

namespace {

// The whole text must be a number: strtol stops at the first character it cannot use, so "12x"
// leaves end at the x and is refused. Empty text needs its own test, as end would then stand on
// the terminator just as after a good number.
std::optional<int> Number(const std::string& text, int least, int most) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < least || value > most) {
        return std::nullopt;
    }
    return int(value);
}

// The address `n` places after `address`, most significant byte first.
std::optional<uint32_t> AddressAfter(const std::string& address, int n) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr) + uint32_t(n);
}

std::string DottedText(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Appends exactly width bytes: longer text is cut, shorter text is filled up with zero bytes.
void PutText(Bytes& bytes, const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, '\0');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
}

} // namespace

// Defined here so that the header does without the thread header; the destructor has to stay in
// this file too, where the type is complete for unique_ptr.
struct Discovery::Worker {
    std::thread thread;
};

bool TakeDiscoveryOption(const std::string& arg, const std::function<std::string()>& next,
                         const std::function<std::optional<Bytes>(const std::string&)>& parseHex,
                         DiscoveryOptions& options, std::string& error) {
    auto number = [&](int least, int most) {
        const std::string value = next();
        const std::optional<int> n = Number(value, least, most);
        // The least value is returned after a bad one so that the caller still has a number to
        // store; error is what tells the failure.
        if (!n) {
            error = arg + " takes " + std::to_string(least) + " to " + std::to_string(most);
            return least;
        }
        return *n;
    };
    if (arg == "--discovery") {
        options.port = number(1, 65535);
    } else if (arg == "--no-discovery") {
        options.port = 0;
    } else if (arg == "--unit-type") {
        options.unitType = uint8_t(number(0, 255));
    } else if (arg == "--serial") {
        options.serial = unitsim::WireText(arg, next(), error).value_or("");
    } else if (arg == "--unit-name") {
        options.name = unitsim::WireText(arg, next(), error).value_or("");
    } else if (arg == "--units") {
        options.units = number(1, 65536);
    } else if (arg == "--discovery-reply") {
        const std::string value = next();
        options.rawReply = parseHex(value);
        if (!options.rawReply) {
            error = "bad hex " + value;
        }
    } else if (arg == "--announce") {
        const std::string value = next();
        const size_t colon = value.rfind(':');
        // Without a colon substr gets npos and takes the whole value, and the port keeps what it
        // had.
        options.announceHost = value.substr(0, colon);
        if (colon != std::string::npos) {
            const std::optional<int> port = Number(value.substr(colon + 1), 1, 65535);
            if (!port) {
                error = "--announce takes HOST[:PORT]";
            }
            options.announcePort = port.value_or(1024);
        }
    } else if (arg == "--vehicle") {
        options.vehicleId = unitsim::WireText(arg, next(), error).value_or("");
    } else if (arg == "--announce-address") {
        options.announceAddress = unitsim::WireText(arg, next(), error).value_or("");
    } else if (arg == "--announce-count") {
        options.announceCount = number(1, 65536);
    } else {
        return false;
    }
    return true;
}

Bytes DiscoveryAnswer(const DiscoveryOptions& options, int n) {
    if (options.rawReply) {
        return *options.rawReply;
    }
    // The 8-byte head ends in the length of what follows, 57: 1 type byte, 4 address bytes, 32 of
    // serial and 20 of name, which makes 65 in all. A change to one of these widths must change
    // the 57.
    Bytes answer{0xFF, 0xFF, 105, 2, 0, 0, 0, 57, options.unitType};
    const uint32_t address = AddressAfter(options.address, n).value_or(0);
    unitsim::PutBigEndian(answer, address, 4);
    // Unit 0 has the plain serial; unit 3 of "RU-0001" is "RU-0001-3".
    PutText(answer, n == 0 ? options.serial : options.serial + "-" + std::to_string(n), 32);
    PutText(answer, options.name, 20);
    return answer;
}

Discovery::Discovery(DiscoveryOptions options) : m_options(std::move(options)) {}

Discovery::~Discovery() {
    if (m_worker) {
        (void)!::write(m_stop[1], "x", 1);
        m_worker->thread.join();
    }
    for (int fd : {m_socket, m_stop[0], m_stop[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool Discovery::Start() {
    if (m_options.port == 0) {
        return true;
    }
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Every unit of the machine hears the question on the same port.
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    ::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_options.port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "recorder-unit: cannot answer discovery on UDP %d: %s\n",
                     m_options.port, std::strerror(errno));
        return false;
    }
    // The pipe has to exist before the thread does, since Run polls its read end from the first
    // pass.
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        return false;
    }
    m_worker = std::make_unique<Worker>();
    m_worker->thread = std::thread([this] { Run(); });
    return true;
}

void Discovery::Run() {
    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // An interrupted poll leaves both revents at 0, so the pass does nothing and the loop
        // polls again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            Answer();
        }
    }
}

void Discovery::Answer() {
    uint8_t datagram[2048];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(m_socket, datagram, sizeof datagram, 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    // Only the question itself is answered: other units' answers and announcements on the
    // shared port are not.
    static const uint8_t kQuestion[8] = {0xFF, 0xFF, 5, 2, 0, 0, 0, 0};
    if (got != 8 || std::memcmp(datagram, kQuestion, 8) != 0) {
        return;
    }
    // The stop pipe is not looked at in this loop, so the destructor waits until the last unit has
    // answered.
    for (int n = 0; n < m_options.units; ++n) {
        const Bytes answer = DiscoveryAnswer(m_options, n);
        // A full socket buffer waits rather than losing answers, and many units answer a little
        // apart, as units on a network do.
        while (::sendto(m_socket, answer.data(), answer.size(), 0,
                        reinterpret_cast<sockaddr*>(&from), length) < 0 &&
               (errno == EAGAIN || errno == ENOBUFS || errno == EINTR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (m_options.units > 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A test waits for this line to know every answer is on its way.
    std::printf("discovery answered as %d units\n", m_options.units);
    std::fflush(stdout);
}

int Discovery::Announce() {
    if (m_options.announceHost.empty()) {
        return 0;
    }
    const int out = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(m_options.announcePort));
    // Takes a dotted IPv4 address only; a host name is not looked up and ends here with 0 sent.
    if (::inet_pton(AF_INET, m_options.announceHost.c_str(), &to.sin_addr) != 1) {
        std::fprintf(stderr, "recorder-unit: bad announce host %s\n",
                     m_options.announceHost.c_str());
        ::close(out);
        return 0;
    }
    int sent = 0;
    for (int n = 0; n < m_options.announceCount; ++n) {
        std::string address;
        if (m_options.announceAddress && n == 0) {
            address = *m_options.announceAddress;
        } else {
            const std::optional<uint32_t> own =
                AddressAfter(m_options.announceAddress.value_or(m_options.address), n);
            address = own ? DottedText(*own) : m_options.announceAddress.value_or("");
        }
        const std::string text = address + "\t" + m_options.vehicleId;
        if (::sendto(out, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to),
                     sizeof to) == ssize_t(text.size())) {
            ++sent;
        }
    }
    ::close(out);
    return sent;
}

} // namespace recorderunit
