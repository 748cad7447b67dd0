// interface-unit: a simulated interface unit on the far end of a serial line, for tests and
// for trying the console without the hardware. The options are listed by kUsage below.
//
// --pty makes a pseudo-terminal pair and prints the path of the end the console opens (and
// points PATH at it); --device opens an existing serial device. Every command received goes
// to the record file as "<ms since start> <command>". Commands to the unit (UnitScript.h) come
// from the script file, then from standard input; the program ends at "close", SIGTERM or
// SIGINT, never at the end of its input (UnitInput.h). Like a real unit with nothing to report, it
// sends a test frame now and then, which keeps the console's link watchdog content.

#include "platform/base/Format.h"
#include "platform/base/TerminalLine.h"
#include "platform/win/SerialPort.h"
#include "platform/win/SerialPty.h"
#include "tools/interface-unit/UnitResponder.h"
#include "tools/interface-unit/UnitScript.h"
#include "tools/unit-sim/UnitInput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using namespace std::chrono_literals;
using mor::unit::ScriptCommand;
using mor::unit::ScriptVerb;
using mor::unit::UnitOutput;
using mor::unit::UnitResponder;
using mor::win::SerialPort;
using mor::win::SerialPty;

constexpr int kDefaultTestFrameMs = 3000;
constexpr const char* kTestFrame = "@T000";

constexpr const char* kUsage =
    "usage: interface-unit --pty [--link PATH] | --device PATH [--baud N]\n"
    "                      [--record FILE] [--script FILE] [--test-frames MS]\n"
    "                      [--memory DIR]\n"
    "\n"
    "  --pty             make a pseudo-terminal pair; print the path of the end the console\n"
    "                    opens\n"
    "  --link PATH       with --pty: point PATH at that end\n"
    "  --device PATH     run on an existing serial device\n"
    "  --baud N          the device's speed (9600)\n"
    "  --record FILE     write every command received as \"<ms since start> <command>\"\n"
    "  --script FILE     run the unit's commands in FILE before those on standard input\n"
    "  --test-frames MS  send a test frame (@T000) every MS milliseconds, as a unit with\n"
    "                    nothing to report does (3000); 0 sends none\n"
    "  --memory DIR      after each download's end record write the memory images of the\n"
    "                    records taken, DIR/titles.bin and DIR/monitor-NN.bin (8192 bytes);\n"
    "                    DIR is made if it is missing\n"
    "  --help            show this text\n"
    "\n"
    "The unit's commands, one a line: frame TEXT, sleep MS, noise N, bytewise on|off,\n"
    "stall MS [AT], silence [on|off], eprom VVV, clock YYMMDDhhmmss [dayfirst] | clock now,\n"
    "ack C, fail wrong|silent N | fail off, unplug, plug, close. A silent unit sends no\n"
    "test frames either. \"unplug\" closes the port as a pulled cable does (with --pty the\n"
    "far end hangs up and the --link path goes); \"plug\" makes it again (with --pty a new\n"
    "pair, its path printed and linked). The unit ends at \"close\", SIGTERM or SIGINT; the\n"
    "end of its input does not end it, so it may run in the background with nothing on its\n"
    "input.\n";

struct Options {
    bool help = false;
    bool pty = false;
    std::string link;
    std::string device;
    int baud = 9600;
    std::string record;
    std::string script;
    std::string memory;
    int testFrameMs = kDefaultTestFrameMs;
};

// A whole decimal number of 0 or more; nullopt for anything else.
std::optional<int> Milliseconds(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::atoi(text.c_str());
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--test-frames" && hasValue) {
            const auto ms = Milliseconds(argv[++i]);
            if (!ms) {
                return std::nullopt;
            }
            options.testFrameMs = *ms;
        } else if (arg == "--pty") {
            options.pty = true;
        } else if (arg == "--link" && hasValue) {
            options.link = argv[++i];
        } else if (arg == "--device" && hasValue) {
            options.device = argv[++i];
        } else if (arg == "--baud" && hasValue) {
            options.baud = std::atoi(argv[++i]);
        } else if (arg == "--record" && hasValue) {
            options.record = argv[++i];
        } else if (arg == "--memory" && hasValue) {
            options.memory = argv[++i];
        } else if (arg == "--script" && hasValue) {
            options.script = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (options.pty == !options.device.empty()) {
        return std::nullopt;
    }
    return options;
}

std::string ClockNow() {
    const std::time_t now = std::time(nullptr);
    char digits[16] = {};
    // Only the receiving thread asks, so localtime's shared buffer is not contended.
    std::strftime(digits, sizeof digits, "%y%m%d%H%M%S", std::localtime(&now));
    return digits;
}

// Points `link` at `target` in one step, replacing an old link.
bool MakeLink(const std::string& link, const std::string& target) {
    std::error_code ec;
    const std::string temporary = link + ".new";
    std::filesystem::remove(temporary, ec);
    std::filesystem::create_symlink(target, temporary, ec);
    if (!ec) {
        std::filesystem::rename(temporary, link, ec);
    }
    if (ec) {
        std::fprintf(stderr, "interface-unit: cannot link %s: %s\n", link.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

// The unit's end of the line: a pseudo-terminal pair (its far end printed, and linked where
// asked) or a serial device. Unplugging closes it as a pulled cable does; plugging makes it
// again.
class UnitLine {
public:
    explicit UnitLine(const Options& options) : m_options(options) {}

    // False, with the reason on standard error, when the line cannot be had.
    bool Plug() {
        if (port() != nullptr) {
            return true;
        }
        if (m_options.pty) {
            auto created = SerialPty::Create();
            if (!created) {
                mor::PrintLine(stderr, "interface-unit: ", created.error().message);
                return false;
            }
            m_pty = std::move(created.value());
            if (!m_options.link.empty() && !MakeLink(m_options.link, m_pty.slavePath())) {
                return false;
            }
            std::printf("%s\n", m_pty.slavePath().c_str());
            std::fflush(stdout);
            return true;
        }
        auto opened = SerialPort::Open(m_options.device);
        if (!opened) {
            mor::PrintLine(stderr, "interface-unit: ", opened.error().message);
            return false;
        }
        if (auto configured = opened.value().Configure({m_options.baud}); !configured) {
            mor::PrintLine(stderr, "interface-unit: ", configured.error().message);
            return false;
        }
        m_device = std::move(opened.value());
        return true;
    }

    // The far end of a pair hangs up, and its linked path goes with it.
    void Unplug() {
        if (m_pty.master().isOpen() && !m_options.link.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_options.link, ec);
        }
        m_pty.Close();
        m_device.Close();
    }

    // Null while unplugged.
    SerialPort* port() {
        if (m_pty.master().isOpen()) {
            return &m_pty.master();
        }
        return m_device.isOpen() ? &m_device : nullptr;
    }

private:
    const Options& m_options;
    SerialPty m_pty;
    SerialPort m_device;
};

class Unit {
public:
    // With `testFrameMs` above 0 the unit sends a test frame that often.
    Unit(UnitLine& line, int testFrameMs, std::ofstream* record, std::string memoryDir)
        : m_line(line), m_port(line.port()), m_testFrameMs(testFrameMs), m_record(record),
          m_memoryDir(std::move(memoryDir)), m_start(std::chrono::steady_clock::now()),
          m_responder(ClockNow) {}

    // Receives and answers while the line is plugged.
    void Start() {
        m_started = true;
        if (m_port == nullptr || m_receiver.joinable()) {
            return;
        }
        m_stop = false;
        m_receiver = std::thread([this] { Receive(); });
        if (m_testFrameMs > 0) {
            m_tester = std::thread([this] { SendTestFrames(m_testFrameMs); });
        }
    }

    void Stop() {
        {
            std::lock_guard guard(m_stopLock);
            m_stop = true;
        }
        m_stopped.notify_all();
        for (std::thread* thread : {&m_tester, &m_receiver}) {
            if (thread->joinable()) {
                thread->join();
            }
        }
    }

    // Runs one script command; false once the port is to be closed.
    bool Run(const ScriptCommand& command) {
        switch (command.verb) {
        case ScriptVerb::None:
            break;
        case ScriptVerb::Frame: {
            // Noted under the state lock, so an answer to the state request has it or not.
            std::lock_guard guard(m_stateLock);
            m_responder.NoteSent(command.text);
            Send(command.text);
            break;
        }
        case ScriptVerb::Noise:
            Send(mor::unit::NoiseBytes(command.number));
            break;
        case ScriptVerb::Sleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(command.number));
            break;
        case ScriptVerb::Bytewise: {
            std::lock_guard guard(m_sendLock);
            m_bytewise = command.on;
            break;
        }
        case ScriptVerb::Stall: {
            std::lock_guard guard(m_sendLock);
            m_stallMs = command.number;
            m_stallAt = command.at;
            break;
        }
        case ScriptVerb::Silence: {
            std::lock_guard guard(m_stateLock);
            m_responder.settings().silent = command.on;
            break;
        }
        case ScriptVerb::Eprom: {
            std::lock_guard guard(m_stateLock);
            m_responder.settings().eprom = command.text;
            break;
        }
        case ScriptVerb::Clock: {
            std::lock_guard guard(m_stateLock);
            m_responder.settings().clockDigits = command.text;
            m_responder.settings().dayFirst = command.on;
            break;
        }
        case ScriptVerb::Ack: {
            std::lock_guard guard(m_stateLock);
            m_responder.settings().ack = command.text[0];
            break;
        }
        case ScriptVerb::Fail: {
            std::lock_guard guard(m_stateLock);
            const auto failure = command.text == "wrong"    ? mor::unit::AnswerFailure::Wrong
                                 : command.text == "silent" ? mor::unit::AnswerFailure::Silent
                                                            : mor::unit::AnswerFailure::None;
            m_responder.SetAnswerFailure(failure, command.number);
            break;
        }
        case ScriptVerb::Unplug:
            // What the unit holds (its alarms, its settings) stays, as in a unit whose cable
            // was pulled.
            Stop();
            m_line.Unplug();
            m_port = nullptr;
            break;
        case ScriptVerb::Plug:
            // Answering starts only where it ran before: a script's "plug" leaves that to
            // the start.
            if (m_port == nullptr && m_line.Plug()) {
                m_port = m_line.port();
                if (m_started) {
                    Start();
                }
            }
            break;
        case ScriptVerb::Close:
            return false;
        }
        return true;
    }

private:
    void SendTestFrames(int intervalMs) {
        std::unique_lock guard(m_stopLock);
        while (!m_stopped.wait_for(guard, std::chrono::milliseconds(intervalMs),
                                   [this] { return m_stop.load(); })) {
            guard.unlock();
            {
                // Sent under the state lock: an answer that starts a download, or a "silence",
                // comes wholly after the frame or keeps it from being sent.
                std::lock_guard state(m_stateLock);
                if (!m_responder.settings().silent && !m_responder.downloading()) {
                    Send(kTestFrame);
                }
            }
            guard.lock();
        }
    }

    void Receive() {
        std::byte buffer[256];
        while (true) {
            // Once asked to stop, take only what is already waiting, so that every command
            // received before the close is recorded.
            const bool stopping = m_stop;
            auto got = m_port->ReadSome(buffer, stopping ? 0ms : 50ms);
            if (!got) {
                mor::PrintLine(stderr, "interface-unit: ", got.error().message);
                return;
            }
            if (got.value() == 0) {
                if (stopping) {
                    return;
                }
                continue;
            }
            UnitOutput out;
            // The answer goes out under the state lock too, so that a test frame never comes
            // between the state an answer leaves and the answer itself.
            std::lock_guard guard(m_stateLock);
            m_responder.Feed(std::string_view(reinterpret_cast<const char*>(buffer), got.value()),
                             out);
            Record(out);
            if (out.imagesChanged) {
                WriteImages();
            }
            if (!out.reply.empty()) {
                Send(out.reply);
            }
        }
    }

    void Record(const UnitOutput& out) {
        if (m_record == nullptr) {
            return;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - m_start)
                            .count();
        for (const std::string& line : out.records) {
            *m_record << ms << ' ' << line << '\n';
        }
        m_record->flush();
    }

    // Each image whole under its name, written beside and renamed, so a reader never sees
    // half of one.
    void WriteImages() {
        if (m_memoryDir.empty()) {
            return;
        }
        for (const auto& [name, image] : m_responder.images()) {
            const std::filesystem::path path = std::filesystem::path(m_memoryDir) / (name + ".bin");
            const std::filesystem::path temporary = path.string() + ".new";
            {
                std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(image.data()),
                           static_cast<std::streamsize>(image.size()));
            }
            std::error_code ec;
            std::filesystem::rename(temporary, path, ec);
            if (ec) {
                std::fprintf(stderr, "interface-unit: cannot write %s: %s\n", path.string().c_str(),
                             ec.message().c_str());
            }
        }
    }

    // Sends whole, byte by byte, or with the pause of a stall, as the script last asked.
    void Send(const std::string& bytes) {
        std::lock_guard guard(m_sendLock);
        if (m_port == nullptr) {
            return; // unplugged: nothing reaches the far end
        }
        size_t stallAt = bytes.size();
        if (m_stallMs >= 0) {
            stallAt = m_stallAt >= 0 ? std::min<size_t>(m_stallAt, bytes.size()) : bytes.size() / 2;
        }
        for (size_t i = 0; i < bytes.size();) {
            if (i == stallAt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_stallMs));
                m_stallMs = -1;
            }
            size_t count = m_bytewise ? 1 : (i < stallAt ? stallAt - i : bytes.size() - i);
            auto written = m_port->Write(std::string_view(bytes).substr(i, count), 2000ms);
            if (!written) {
                mor::PrintLine(stderr, "interface-unit: ", written.error().message);
                return;
            }
            i += count;
            if (m_bytewise && i < bytes.size()) {
                // Apart in time, so the other end reads them one at a time.
                std::this_thread::sleep_for(2ms);
            }
        }
        if (m_stallMs >= 0 && stallAt == bytes.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_stallMs));
        }
        m_stallMs = -1;
    }

    UnitLine& m_line;
    // Changed only while the threads are stopped.
    SerialPort* m_port;
    const int m_testFrameMs;
    bool m_started = false;
    std::ofstream* m_record;
    std::string m_memoryDir;
    std::chrono::steady_clock::time_point m_start;
    std::mutex m_stateLock;
    UnitResponder m_responder;
    std::mutex m_sendLock;
    bool m_bytewise = false;
    int m_stallMs = -1;
    int m_stallAt = -1;
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    std::atomic<bool> m_stop{false};
    std::thread m_receiver;
    std::thread m_tester;
};

// Runs one line of the unit's commands; false once "close" was run.
bool RunLine(Unit& unit, const std::string& line, const std::string& source, int number) {
    auto command = mor::unit::ParseScriptLine(line);
    if (!command) {
        mor::PrintLine(stderr, mor::Format("interface-unit: %s line %d: ", source.c_str(), number),
                       command.error().message);
        return true;
    }
    return unit.Run(command.value());
}

// Runs the lines of `in`; false once "close" was run.
bool RunLines(Unit& unit, std::istream& in, const std::string& source) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        if (!RunLine(unit, line, source, ++number)) {
            return false;
        }
    }
    return true;
}

// Runs the lines of standard input until "close" or a signal.
void RunInput(Unit& unit, unitsim::UnitInput& input) {
    int number = 0;
    const auto onLine = [&](const std::string& line) {
        return RunLine(unit, line, "stdin", ++number);
    };
    for (;;) {
        std::vector<pollfd> fds;
        input.AddFds(fds);
        if (::poll(fds.data(), fds.size(), input.TimeoutMs(-1)) < 0 && errno != EINTR) {
            std::fprintf(stderr, "interface-unit: poll: %s\n", std::strerror(errno));
            return;
        }
        if (!input.Take(fds, 0, onLine)) {
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Caught from here on, so that a signal always ends the unit through its shutdown.
    unitsim::UnitInput input("interface-unit");
    if (!options->memory.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options->memory, ec);
        if (ec) {
            std::fprintf(stderr, "interface-unit: cannot make %s: %s\n", options->memory.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    UnitLine line(*options);
    if (!line.Plug()) {
        return 1;
    }

    std::ofstream record;
    if (!options->record.empty()) {
        record.open(options->record, std::ios::out | std::ios::trunc);
        if (!record) {
            std::fprintf(stderr, "interface-unit: cannot write %s\n", options->record.c_str());
            return 1;
        }
    }

    Unit unit(line, options->testFrameMs, record.is_open() ? &record : nullptr, options->memory);
    // The script file runs before the unit answers anything, so its settings hold from the
    // first character on.
    bool open = true;
    if (!options->script.empty()) {
        std::ifstream script(options->script);
        if (!script) {
            std::fprintf(stderr, "interface-unit: cannot read %s\n", options->script.c_str());
        } else {
            open = RunLines(unit, script, options->script);
        }
    }
    unit.Start();
    if (open) {
        RunInput(unit, input);
    }
    unit.Stop();
    line.Unplug();
    return 0;
}
