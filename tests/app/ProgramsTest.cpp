// The seven console programs start on the sample site without a display and exit cleanly when
// asked to close (--exit-after-start); a start without the site, or one the display check
// refuses, ends with a failing exit code. The programs run side by side, each in a folder of
// its own with its own settings and port, so the test takes about as long as one start.

#include "app/AppTestSupport.h"

#include "console/builds/ConsoleMain.h"
#include "console/services/ConsoleSettings.h"
#include "platform/win/ExclusiveFolderLock.h"
#include "platform/win/RegistryStore.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mor::app::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

// One program started in its own working folder with its own environment additions;
// standard error goes to a file there.
class Program {
public:
    Program(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& folder, const std::vector<std::string>& environment)
        : m_errorFile(folder / "errors.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        // The additions replace variables of the same name.
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& a) { return a.rfind(name, 0) == 0; })) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    long pid() const { return m_pid; }
    // Ends it at once, as a crash would: no step of its shutdown runs.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
        }
    }

    // Waits for the end; a program still running after the deadline is killed (exit code -1).
    ProgramRun Wait(std::chrono::steady_clock::time_point deadline) {
        ProgramRun run;
        if (m_pid < 0) {
            run.errors = "cannot start the program";
            return run;
        }
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                run.errors = "killed after the deadline\n";
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(m_errorFile);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

private:
    std::filesystem::path m_errorFile;
    pid_t m_pid = -1;
};

std::string BytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> LinesOf(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // "%b %d %H:%M:%S " is 16 characters.
        lines.push_back(line.size() >= 16 ? line.substr(16) : line);
    }
    return lines;
}

// One console program started in a folder of its own, with its own settings store and port.
struct Running {
    std::filesystem::path folder;
    mor::win::SerialPty pty;
    std::unique_ptr<Program> program;
};

class Programs : public AppTest {
protected:
    // The 800 x 600 screen the FlashPoint builds were made for (Qt's offscreen screen is
    // 800 x 800 unless told otherwise), and a taller one.
    std::filesystem::path Screen(int height) {
        const std::filesystem::path screen =
            folder() / ("screen-" + std::to_string(height) + ".json");
        std::ofstream(screen) << R"({"screens": [{"name": "console", "x": 0, "y": 0, "width": 800,
                                     "height": )"
                              << height << R"(, "logicalDpi": 96}]})";
        return screen;
    }

    // Starts `program` in `runFolder` on the site under `drives`; with `noPorts`, COM1 to COM4
    // lead nowhere the test made. `beforeStart` is given the settings store, ready, just before
    // the program starts.
    void StartProgram(Running& r, const std::filesystem::path& runFolder, const char* program,
                      const std::vector<std::string>& args, const std::filesystem::path& drives,
                      const std::filesystem::path& screen, bool noPorts = false,
                      const std::function<void(const std::filesystem::path&)>& beforeStart = {}) {
        r.folder = runFolder;
        std::filesystem::create_directories(r.folder);
        std::filesystem::copy_file(folder() / "splash.bmp", r.folder / "splash.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        auto pty = mor::win::SerialPty::Create();
        ASSERT_TRUE(pty.ok()) << pty.error().message;
        r.pty = std::move(pty.value());
        // Its own settings: each role keeps them under its own key, and COM1 to COM4 lead to
        // its own port.
        const std::filesystem::path registry = r.folder / "registry.txt";
        std::filesystem::copy_file(mor::win::RegistryStore::Instance().path(), registry,
                                   std::filesystem::copy_options::overwrite_existing);
        mor::win::RegistryStore store(registry);
        for (const std::string& key :
             {ConsoleSettings::ProfileKey(), std::string("Morvest - Korvane - Slave\\Mor3"),
              std::string("Morvest - Korvane - Master\\Mor3")}) {
            ASSERT_TRUE(store.WriteString(key, "datafile", "fullogfile", "Yes").ok());
            ASSERT_TRUE(store.WriteInt(key, "settings", "sleep", 1).ok());
            // No camera, whatever the machine has: the DirectShow builds run without video.
            ASSERT_TRUE(
                store.WriteString(key, "Settings", "CaptureSource", "/nonexistent/video0").ok());
            for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
                if (!noPorts) {
                    ASSERT_TRUE(
                        store.WriteString(key, "SerialPorts", port, r.pty.slavePath()).ok());
                }
            }
        }
        const std::filesystem::path runtime = folder() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        if (beforeStart) {
            beforeStart(registry);
        }
        r.program = std::make_unique<Program>(
            std::string(MOR_CONSOLE_PROGRAM_DIR) + "/" + program, args, r.folder,
            std::vector<std::string>{"MOR_REGISTRY_FILE=" + registry.string(),
                                     "MOR_DRIVE_ROOT=" + drives.string(),
                                     // Qt warns of a missing one, which no console run lacks.
                                     "XDG_RUNTIME_DIR=" + runtime.string(),
                                     "QT_QPA_PLATFORM=offscreen:configfile=" + screen.string()});
    }
};

TEST_F(Programs, EachStartsOnTheSampleSiteAndExitsWhenAskedToClose) {
    WriteSite();
    const std::filesystem::path screen = Screen(600);
    const std::filesystem::path tallScreen = Screen(768);
    enum class Site { None = 0, Sample, Missing, Damaged };
    struct Case {
        const char* name;
        const char* program;
        Site site;
        const std::filesystem::path* screen;
        int exitCode;
        std::vector<std::string> lines;
        // What standard error holds; with `errorTail`, what it starts with.
        const char* error;
        // COM1 to COM4 lead nowhere the test made: a port the machine may not have.
        bool noPorts = false;
        // What standard error ends with, after an offset that depends on the sample's bytes.
        const char* errorTail = nullptr;
    };
    const std::string opened = "COM port initialization\tOK";
    const std::string closing = "Set CloseSerial event in ExitInstance";
    const std::string exiting = "Calling CWinApp::ExitInstance";
    // A slave without its master says so: the one thing its start tells the user.
    // A site not there, or one cut short, says which file, and the start ends there: no port
    // is tried, no login box waits.
    const char* unreadTail = "exit-after-start: the site's data files could not be read\n";
    const std::string unread =
        std::string("prompt: Can't Open File c:\\korvan32\\data\\kor.2nd, error 2\n") + unreadTail;
    const char* noNetwork = "prompt: Problems establishing Network communication\n";
    const Case cases[] = {
        {"Mor3a_3D",
         "Mor3a_3D",
         Site::Sample,
         &screen,
         0,
         {opened, closing, "Serial Deleted", exiting},
         ""},
        {"Mor3a_128",
         "Mor3a_128",
         Site::Sample,
         &screen,
         0,
         {opened, closing, "Serial Deleted", exiting},
         ""},
        {"Mor3a_DX",
         "Mor3a_DX",
         Site::Sample,
         &screen,
         0,
         {opened, "Radeon card not initialized", closing, "Serial Deleted", exiting},
         ""},
        {"Mor3s_3D", "Mor3s_3D", Site::Sample, &screen, 0, {opened, closing, exiting}, noNetwork},
        {"Mor3s_128", "Mor3s_128", Site::Sample, &screen, 0, {opened, closing, exiting}, noNetwork},
        {"Mor3s_DX",
         "Mor3s_DX",
         Site::Sample,
         &screen,
         0,
         {opened, "Radeon card not initialized", closing, exiting},
         noNetwork},
        {"Mor3m",
         "Mor3m",
         Site::Sample,
         &screen,
         0,
         {"InitializeNet()", opened, "pSerial -> OpenCOMportN()", closing, "Serial Deleted",
          exiting},
         ""},
        {"a site that is not there ends the start",
         "Mor3a_DX",
         Site::Missing,
         &screen,
         kExitSiteNotRead,
         {},
         unread.c_str(),
         true},
        {"a site file cut short ends the start",
         "Mor3s_3D",
         Site::Damaged,
         &screen,
         kExitSiteNotRead,
         {},
         "prompt: Can't Read File c:\\korvan32\\data\\kor.2nd, archive damaged at offset ",
         false,
         unreadTail},
        {"a refused display fails the start",
         "Mor3a_3D",
         Site::Sample,
         &tallScreen,
         1,
         {},
         "prompt:  Video card does not support this resolution.\nSwitch to 800x600 and open "
         "Korvane again.\n"},
    };
    std::vector<Running> running(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::filesystem::path runFolder = folder() / ("run-" + std::to_string(i));
        // Each on a copy of the site: one console to a site.
        std::filesystem::path drives = runFolder / "no-drives";
        if (c.site == Site::Sample || c.site == Site::Damaged) {
            drives = runFolder / "drives";
            std::filesystem::create_directories(drives);
            std::filesystem::copy(folder() / "drives", drives,
                                  std::filesystem::copy_options::recursive);
        }
        if (c.site == Site::Damaged) {
            const std::filesystem::path file = drives / "c" / "korvan32" / "data" / "kor.2nd";
            std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        }
        StartProgram(running[i], runFolder, c.program, {"--exit-after-start"}, drives, *c.screen,
                     c.noPorts);
        ASSERT_FALSE(HasFailure());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ProgramRun run = running[i].program->Wait(deadline);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
        // Only what the user needs: nothing after a good start.
        if (c.errorTail) {
            EXPECT_EQ(run.errors.rfind(c.error, 0), 0u) << run.errors;
            EXPECT_TRUE(run.errors.ends_with(std::string("\n") + c.errorTail)) << run.errors;
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
        } else {
            EXPECT_EQ(run.errors, c.error);
        }
        const std::vector<std::string> log = LinesOf(running[i].folder / "logfile.txt");
        if (c.exitCode != 0) {
            // Refused, or ended, before the log was switched on.
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ(run.errors.find("Can't") == std::string::npos, c.site == Site::Sample)
            << run.errors;
        EXPECT_TRUE(InOrder(log, {"Enabling longlogfile", exiting}));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), exiting);
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(Contains(log, line)) << line;
        }
    }
}

// A second console on a site another console has open refuses to start, naming the process
// that holds it and the drive root, and writes nothing there; so does the sample-site writer.
// No file of the site's folder keeps the hold: deleted or replaced, the site stays held. Once
// the first is killed outright (no step of its shutdown runs), the next console starts on the
// site, and once that one has ended the writer may write it.
TEST_F(Programs, ASecondConsoleOnOneSiteRefusesToStartUntilTheFirstIsGone) {
    WriteSite();
    const std::filesystem::path drives = folder() / "drives";
    const std::filesystem::path site = drives / "c" / "korvan32";
    const std::string usersBefore = BytesOf(site / "data" / "kor.1st");
    ASSERT_FALSE(usersBefore.empty());
    const std::filesystem::path screen = Screen(600);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);

    // The first holds the site from its first step on; its login box then waits for a user.
    Running first;
    StartProgram(first, folder() / "first", "Mor3a_DX", {}, drives, screen);
    ASSERT_FALSE(HasFailure());
    auto heldBy = [&] {
        const auto holder = mor::win::ExclusiveFolderLock::HolderOf(site);
        return holder ? holder->pid : 0L;
    };
    while (heldBy() != first.program->pid() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(heldBy(), first.program->pid());
    // What an operator tidying the folder might do to a file that looks like a stale lock.
    std::ofstream(site / "console.lock") << "4242\n";
    std::filesystem::remove(site / "console.lock");
    std::ofstream(site / "console.lock") << "not a lock\n";

    Running second;
    StartProgram(second, folder() / "second", "Mor3a_DX", {"--exit-after-start"}, drives, screen);
    ASSERT_FALSE(HasFailure());
    const ProgramRun refused = second.program->Wait(deadline);
    EXPECT_EQ(refused.exitCode, 1);
    const std::string held = "The site c:\\korvan32 of the drive root " + drives.string() +
                             " is open in another console (process " +
                             std::to_string(first.program->pid()) + ", Mor3a_DX).";
    EXPECT_EQ(refused.errors, "prompt: " + held +
                                  "\nOnly one console runs on a site at a time: this one does "
                                  "not start.\n");
    EXPECT_TRUE(LinesOf(second.folder / "logfile.txt").empty());
    // Offscreen, with nobody to answer a box, it says so on the terminal and ends.
    Running unseen;
    StartProgram(unseen, folder() / "unseen", "Mor3s_DX", {}, drives, screen);
    ASSERT_FALSE(HasFailure());
    const ProgramRun told = unseen.program->Wait(deadline);
    EXPECT_EQ(told.exitCode, 1);
    EXPECT_EQ(told.errors, held + "\nOnly one console runs on a site at a time: this one does not "
                                  "start.\n");

    Program writer(SAMPLE_SITE_PATH, {"--root", drives.string(), "--force"}, folder(), {});
    const ProgramRun notWritten = writer.Wait(deadline);
    EXPECT_EQ(notWritten.exitCode, 1);
    EXPECT_EQ(notWritten.errors, "sample-site: " + held + "\nNothing was written.\n");
    EXPECT_EQ(BytesOf(site / "data" / "kor.1st"), usersBefore);
    EXPECT_EQ(heldBy(), first.program->pid());

    first.program->Kill();
    EXPECT_EQ(first.program->Wait(deadline).exitCode, -1);
    Running third;
    StartProgram(third, folder() / "third", "Mor3a_DX", {"--exit-after-start"}, drives, screen);
    ASSERT_FALSE(HasFailure());
    const ProgramRun started = third.program->Wait(deadline);
    EXPECT_EQ(started.exitCode, 0) << started.errors;
    EXPECT_EQ(started.errors, "");
    EXPECT_EQ(heldBy(), 0L);
    Program rewriter(SAMPLE_SITE_PATH, {"--root", drives.string(), "--force"}, folder(), {});
    const ProgramRun written = rewriter.Wait(deadline);
    EXPECT_EQ(written.exitCode, 0) << written.errors;
}

// The lines of `text`, each with its line feed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The times a file named `name` was renamed into the folder watched by `watch`.
int RenamesInto(int watch, const std::string& name) {
    int renames = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const long n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0) {
            return renames;
        }
        for (long at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name) {
                ++renames;
            }
            at += long(sizeof(inotify_event)) + long(event->len);
        }
    }
}

// A console's start saves the settings store once, however many values it writes back (the
// DirectShow builds write four), and a store of 240 KB that a person keeps keeps every line
// where it stood. What a save cut short by a crash left beside the store goes at the start; a
// live writer's copy stays.
TEST_F(Programs, AStartSavesALargeStoreOnceAndTidiesWhatACrashLeft) {
    WriteSite();
    const std::filesystem::path screen = Screen(600);
    const std::filesystem::path drives = folder() / "drives";
    std::string before;
    std::string dead;
    std::string live;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto prepare = [&](const std::filesystem::path& registry) {
        mor::win::RegistryStore store(registry);
        for (const std::string& key :
             {ConsoleSettings::ProfileKey(), std::string("Morvest - Korvane - Slave\\Mor3"),
              std::string("Morvest - Korvane - Master\\Mor3")}) {
            for (const char* written :
                 {"pinin", "pinout", "PTArrowKeysSpeedUpdate", "macrodelay"}) {
                ASSERT_TRUE(store.DeleteValue(key, "settings", written).ok());
            }
        }
        std::string bytes = BytesOf(registry);
        for (int i = 0; bytes.size() < 240 * 1024; ++i) {
            if (i % 50 == 0) {
                bytes += "\n# Recent searches, page " + std::to_string(i / 50) + "\n";
            }
            bytes += "VB and VBA Program Settings\\\\Vidmora\tSearch\\\\str\tstr" +
                     std::to_string(i) + "\tstr\tc:\\\\korvan32\\\\rec\\\\camera " +
                     std::to_string(i % 16) + "\\\\clip " + std::to_string(i) + ".60D\n";
        }
        bytes += "# kept by hand, last line\n";
        std::ofstream(registry, std::ios::binary | std::ios::trunc) << bytes;
        before = bytes;
        std::ifstream pidMax("/proc/sys/kernel/pid_max");
        long unused = 0;
        pidMax >> unused; // no process has this id
        dead = ".registry.txt.tmp-" + std::to_string(unused) + "-0";
        live = ".registry.txt.tmp-" + std::to_string(::getpid()) + "-7";
        std::ofstream(registry.parent_path() / dead) << bytes;
        std::ofstream(registry.parent_path() / live) << bytes;
        ASSERT_GE(::inotify_add_watch(watch, registry.parent_path().c_str(), IN_MOVED_TO), 0);
    };
    Running run;
    StartProgram(run, folder() / "run", "Mor3a_DX", {"--exit-after-start"}, drives, screen, false,
                 prepare);
    ASSERT_FALSE(HasFailure());
    const ProgramRun ended =
        run.program->Wait(std::chrono::steady_clock::now() + std::chrono::seconds(120));
    EXPECT_EQ(ended.exitCode, 0) << ended.errors;

    EXPECT_EQ(RenamesInto(watch, "registry.txt"), 1);
    ::close(watch);
    const std::string after = BytesOf(run.folder / "registry.txt");
    std::string others;
    int added = 0;
    for (const std::string& line : Lines(after)) {
        const bool startValue =
            line.find("\tsettings\tpinin\t") != std::string::npos ||
            line.find("\tsettings\tpinout\t") != std::string::npos ||
            line.find("\tSettings\tPTArrowKeysSpeedUpdate\t") != std::string::npos ||
            line.find("\tSettings\tmacrodelay\t") != std::string::npos;
        added += startValue ? 1 : 0;
        others += startValue ? "" : line;
    }
    EXPECT_EQ(added, 4);
    EXPECT_TRUE(others == before) << "a line of the store moved or changed";
    EXPECT_FALSE(std::filesystem::exists(run.folder / dead));
    EXPECT_TRUE(std::filesystem::exists(run.folder / live));
}

} // namespace
} // namespace mor::app::test
