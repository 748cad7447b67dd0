// The console's start as the operator waits for it: from the start of the real console program
// (Mor3a_DX) in the sample site's working folder to its login box mapped on an X display,
// beside a minimal Qt program (bare-window, built here) from its start to its one window
// mapped. Both run on an Xvfb display of the benchmark's own without a window manager, and the
// benchmark sees each window mapped as the X server reports it (a MapNotify on the root
// window), not from the program. The console is then ended (SIGTERM, as a close) outside the
// time. "x_bare_window" is the console's time over the yardstick's, one of each a round.
#include "support/BackgroundProgram.h"
#include "support/ProgramRunner.h"
#include "support/VirtualDisplay.h"

#include "BenchFolder.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using programrunner::BackgroundProgram;

// A start that has not shown its window by then has failed.
constexpr auto kStartBound = std::chrono::seconds(120);
// The login box is the console's one small top-level window at start (45 x 25 dialog units,
// 67 x 40 pixels here); the main frame, its bars and the preset panel are larger, Qt's helper
// windows of a pixel or three are never mapped.
struct WindowSize {
    int least;
    int most;
};
constexpr WindowSize kLoginBoxWidth{20, 200};
constexpr WindowSize kLoginBoxHeight{20, 100};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program's path as the shell would find it; empty when it is not installed.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= folders.size();) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const fs::path candidate = fs::path(folders.substr(at, end - at)) / program;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        at = end + 1;
    }
    return {};
}

// The top-level windows mapped on a display, as the server reports them.
class MapWatch {
public:
    // Connected with the display's cookie, as its clients are.
    MapWatch(const std::string& display, const std::string& cookie)
        : m_connection(ConnectWith(display, cookie)) {
        if (xcb_connection_has_error(m_connection) != 0) {
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t asked =
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
            xcb_request_check(m_connection, asked), &free);
        m_ready = error == nullptr;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Ready() const { return m_ready; }

    // Forgets the maps reported so far.
    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            free(event);
        }
    }

    // The time the server reported the first top-level window mapped of the login box's size;
    // none when `running` turns false or the bound passes first.
    template <typename Running>
    std::optional<Clock::time_point> WaitForMap(Running running) {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline && running()) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const auto at = Clock::now();
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                free(event);
                if (mapped && LoginBoxSized(window)) {
                    return at;
                }
            }
            if (xcb_connection_has_error(m_connection) != 0) {
                return std::nullopt;
            }
            pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&wait, 1, 50);
        }
        return std::nullopt;
    }

private:
    static xcb_connection_t* ConnectWith(const std::string& display, std::string cookie) {
        std::string name = programrunner::kCookieName;
        xcb_auth_info_t auth{static_cast<int>(name.size()), name.data(),
                             static_cast<int>(cookie.size()), cookie.data()};
        return xcb_connect_to_display_with_auth_info(display.c_str(), &auth, nullptr);
    }

    bool LoginBoxSized(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr),
            &free);
        auto within = [](int size, WindowSize range) {
            return size >= range.least && size <= range.most;
        };
        return geometry && within(geometry->width, kLoginBoxWidth) &&
               within(geometry->height, kLoginBoxHeight);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    bool m_ready = false;
};

// The sample site under a drive root of the run's own, and the console's settings store there,
// its COM1 leading to no unit (the serial link opens after the login).
struct SampleSite {
    explicit SampleSite(const fs::path& folder)
        : drives(folder / "drives"), work(drives / "c" / "korvan32"),
          registry(folder / "registry.txt") {
        written = programrunner::RunProgram(SAMPLE_SITE_PATH, {"--root", drives.string()},
                                            folder / "sample-site.txt") == 0;
        std::ofstream(registry) << "#MORREG 1\n"
                                << "Morvest - 32-bit Korvane\\\\Mor3\tSerialPorts\tCOM1\tstr\t"
                                << (folder / "no-unit").string() << "\n";
        // The console keeps its settings store to its user, as it makes one.
        fs::permissions(registry, fs::perms::owner_read | fs::perms::owner_write);
    }
    fs::path drives;
    fs::path work;
    fs::path registry;
    bool written = false;
};

// Starts `words` on the display and gives the time to its window of the login box's size
// mapped, then ends the program; none when it ended or showed nothing first.
std::optional<double> SecondsToWindow(MapWatch& watch, const std::vector<std::string>& words,
                                      const std::vector<std::string>& env, const fs::path& folder,
                                      const fs::path& output) {
    watch.Drain();
    const auto start = Clock::now();
    BackgroundProgram program(words, output, env, folder);
    const std::optional<Clock::time_point> mapped =
        watch.WaitForMap([&] { return program.Running(); });
    program.Stop(SIGTERM);
    if (!mapped) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(*mapped - start).count();
}

void BM_ConsoleToLoginBox(benchmark::State& state) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    benchtool::BenchFolder folder("console_start_bench");
    const SampleSite site(folder.path);
    if (!site.written) {
        state.SkipWithError("the sample site was not written");
        return;
    }
    programrunner::VirtualDisplay server(xvfb, folder.path, "800x600x24");
    const std::string display = server.Wait(std::chrono::seconds(30));
    if (display.empty()) {
        state.SkipWithError("Xvfb gave no display");
        return;
    }
    MapWatch watch(display, server.Cookie());
    if (!watch.Ready()) {
        state.SkipWithError("the display cannot be watched");
        return;
    }
    // The leak check's report at the console's end would only list the X libraries' caches.
    std::vector<std::string> env{"QT_QPA_PLATFORM=xcb", "MOR_DRIVE_ROOT=" + site.drives.string(),
                                 "MOR_REGISTRY_FILE=" + site.registry.string(),
                                 "ASAN_OPTIONS=detect_leaks=0"};
    for (const std::string& entry : server.ClientEnvironment()) {
        env.push_back(entry);
    }
    const fs::path consoleOutput = folder.path / "console.txt";
    double console = 0, bare = 0;
    for (auto _ : state) {
        const std::optional<double> login =
            SecondsToWindow(watch, {CONSOLE_PATH}, env, site.work, consoleOutput);
        if (!login) {
            const std::string said = ReadAll(consoleOutput);
            state.SkipWithError(("no login box: " + said.substr(0, 300)).c_str());
            break;
        }
        const std::optional<double> window = SecondsToWindow(
            watch, {BARE_WINDOW_PATH}, env, folder.path, folder.path / "bare-window.txt");
        if (!window) {
            state.SkipWithError("the bare window was not mapped");
            break;
        }
        console += *login;
        bare += *window;
        state.SetIterationTime(*login);
    }
    const double rounds = double(std::max<int64_t>(state.iterations(), 1));
    state.SetLabel("yardstick: a minimal Qt program mapping one window, after each start");
    if (bare > 0) {
        state.counters["login_box_ms"] = console / rounds * 1e3;
        state.counters["bare_window_ms"] = bare / rounds * 1e3;
        state.counters["x_bare_window"] = console / bare;
    }
}

} // namespace

// The time shown is the console's to its login box alone.
BENCHMARK(BM_ConsoleToLoginBox)->Unit(benchmark::kMillisecond)->UseManualTime();
