// The seven console programs start on the sample site without a display and exit cleanly when
// asked to close (--exit-after-start).

#include "app/AppTestSupport.h"

#include "console/core/ConsoleSettings.h"
#include "platform/win/RegistryStore.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mor::app::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string errors;
};

// Runs the program with its arguments; standard error goes to `errorFile`. A program still
// running after the deadline is killed (exit code -1).
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ProgramRun run;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.errors = "cannot start " + program;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.errors = "killed after the deadline\n";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errorFile);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

class Programs : public AppTest {};

TEST_F(Programs, EachStartsOnTheSampleSiteAndExitsWhenAskedToClose) {
    WriteSite();
    UsePortPty();
    // Each role keeps its settings under its own key: the same ones for all three.
    auto& store = mor::win::RegistryStore::Instance();
    const std::string port =
        store.GetString(ConsoleSettings::ProfileKey(), "SerialPorts", "COM1", "");
    for (const char* key :
         {"Morvest - Korvane - Slave\\Mor3", "Morvest - Korvane - Master\\Mor3"}) {
        ASSERT_TRUE(store.WriteString(key, "datafile", "fullogfile", "Yes").ok());
        ASSERT_TRUE(store.WriteInt(key, "settings", "sleep", 1).ok());
        ASSERT_TRUE(store.WriteString(key, "SerialPorts", "COM1", port).ok());
    }
    ::setenv("MOR_REGISTRY_FILE", store.path().c_str(), 1);
    // Qt's offscreen screen is 800 x 800 unless told otherwise; the FlashPoint builds need
    // the 800 x 600 screen they were made for.
    const std::filesystem::path screen = folder() / "screen.json";
    std::ofstream(screen) << R"({"screens": [{"name": "console", "x": 0, "y": 0, "width": 800,
                                 "height": 600, "logicalDpi": 96}]})";
    const std::string platform =
        std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    struct Case {
        const char* program;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Mor3a_3D", {"Serial Deleted"}},
        {"Mor3a_128", {"Serial Deleted"}},
        {"Mor3a_DX", {"Radeon card not initialized", "Serial Deleted"}},
        {"Mor3s_3D", {}},
        {"Mor3s_128", {}},
        {"Mor3s_DX", {"Radeon card not initialized"}},
        {"Mor3m", {"InitializeNet()", "pSerial -> OpenCOMportN()", "Serial Deleted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::filesystem::remove(LogPath());
        const std::string program = std::string(MOR_CONSOLE_PROGRAM_DIR) + "/" + c.program;
        const ProgramRun run = RunProgram(program, {"--exit-after-start"}, folder() / "errors.txt");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // The site was read and the login box came up (and was cancelled).
        EXPECT_NE(run.errors.find("dialog: 1146"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("Can't"), std::string::npos) << run.errors;
        std::vector<std::string> lines = {"Enabling longlogfile", "COM port initialization\tOK",
                                          "Set CloseSerial event in ExitInstance"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Calling CWinApp::ExitInstance");
        std::vector<std::string> log = LogLines();
        EXPECT_TRUE(InOrder(log, {"Enabling longlogfile", "Calling CWinApp::ExitInstance"}));
        for (const std::string& line : lines) {
            EXPECT_TRUE(Contains(log, line)) << line;
        }
    }
    ::unsetenv("MOR_REGISTRY_FILE");
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

} // namespace
} // namespace mor::app::test
