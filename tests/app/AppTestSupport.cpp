#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/services/ConsoleSettings.h"
#include "console/services/LogFile.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Wnd.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinPath.h"
#include "tools/sample-site/SampleSite.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mor::app::test {

mor::afx::DisplayInfo NormalDisplay() {
    mor::afx::DisplayInfo info;
    info.screenWidth = 800;
    info.screenHeight = 600;
    info.bitsPerPixel = 32;
    info.systemFontHeight = 13;
    info.systemFontWidth = 6;
    return info;
}

const char* BuildName(Build build) {
    switch (build) {
    case Build::Standalone3D:
        return "standalone 3D";
    case Build::Standalone128:
        return "standalone 128";
    case Build::StandaloneDX:
        return "standalone DX";
    case Build::Slave3D:
        return "slave 3D";
    case Build::SlaveDX:
        return "slave DX";
    case Build::Master:
        return "master";
    case Build::None:
        break;
    }
    return "none";
}

std::unique_ptr<CMor3App> MakeApp(Build build) {
    switch (build) {
    case Build::Standalone3D:
        return std::make_unique<CMor3App>(MakeStandaloneRole(), MakeFlashPoint3DCapture());
    case Build::Standalone128:
        return std::make_unique<CMor3App>(MakeStandaloneRole(), MakeFlashPoint128Capture());
    case Build::StandaloneDX:
        return std::make_unique<CMor3App>(MakeStandaloneRole(), MakeDirectShowCapture());
    case Build::Slave3D:
        return std::make_unique<CMor3App>(MakeSlaveRole(), MakeFlashPoint3DCapture());
    case Build::SlaveDX:
        return std::make_unique<CMor3App>(MakeSlaveRole(), MakeDirectShowCapture());
    case Build::Master:
        return std::make_unique<CMor3App>(MakeMasterRole(), MakeNoCapture());
    case Build::None:
        break;
    }
    return nullptr;
}

void AppTest::SetUp() {
    mor::afx::test::EnsureQtApp();
    std::string pattern = (std::filesystem::temp_directory_path() / "mor-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    ::setenv("MOR_DRIVE_ROOT", (m_folder / "drives").c_str(), 1);
    ::unsetenv("MOR_CARD_LIBRARY_DIR");
    mor::win::RegistryStore::SetInstancePath(m_folder / "registry.txt");
    LogFile::SetPath(LogPath());
    // The title picture is looked for in the working folder.
    std::filesystem::current_path(m_folder);
    display.emplace(NormalDisplay());
    prompts.emplace();
    SetCard("none");
    WriteProfile("datafile", "fullogfile", "Yes");
    // The master's pause before the serial link opens.
    WriteProfile("settings", "sleep", 1);
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
        WriteProfile("SerialPorts", port, (m_folder / "no-such-port").string());
    }
}

void AppTest::TearDown() {
    if (app) {
        Stop();
    }
    prompts.reset();
    display.reset();
    m_pty.reset();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    LogFile::SetPath({});
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void AppTest::SetCard(const char* present) {
    ASSERT_TRUE(mor::win::RegistryStore::Instance()
                    .WriteString("Morvest - Simulated Capture Card", "Card", "Present", present)
                    .ok());
}

void AppTest::WriteProfile(const char* section, const char* entry, const std::string& value) {
    ASSERT_TRUE(mor::win::RegistryStore::Instance()
                    .WriteString(ConsoleSettings::ProfileKey(), section, entry, value)
                    .ok());
}

void AppTest::WriteProfile(const char* section, const char* entry, int value) {
    ASSERT_TRUE(mor::win::RegistryStore::Instance()
                    .WriteInt(ConsoleSettings::ProfileKey(), section, entry, value)
                    .ok());
}

void AppTest::WriteSite(const std::function<void(CLocatorDoc&)>& change) {
    samplesite::WriteOptions options;
    options.m_driveRoot = m_folder / "drives";
    options.m_force = true;
    options.m_timeSchedules = m_siteTimeSchedules;
    auto written = samplesite::WriteSampleSite(options);
    ASSERT_TRUE(written.ok()) << written.error().message;
    std::filesystem::copy_file(written.value().m_workFolder / "splash.bmp", m_folder / "splash.bmp",
                               std::filesystem::copy_options::overwrite_existing);
    if (change) {
        ChangeSite(change, CLocatorDoc::SaveNonIconicInto, samplesite::kThirdFile);
    }
}

void AppTest::ChangeUsers(const std::function<void(CLocatorDoc&)>& change) {
    ChangeSite(change, CLocatorDoc::SaveUsersOnly, samplesite::kDataFile);
}

void AppTest::ChangeSite(const std::function<void(CLocatorDoc&)>& change, int saveMode,
                         const char* file) {
    CLocatorDoc doc;
    doc.m_strUserFile = samplesite::kUserFile;
    doc.m_strDataFile = samplesite::kDataFile;
    doc.m_str3rdFile = samplesite::kThirdFile;
    ASSERT_TRUE(doc.OnOpenDocument(samplesite::kDataFile));
    change(doc);
    doc.m_nSaveMode = saveMode;
    ASSERT_TRUE(doc.OnSaveDocument(file));
}

void AppTest::UsePortPty() {
    auto pty = mor::win::SerialPty::Create();
    ASSERT_TRUE(pty.ok()) << pty.error().message;
    m_pty.emplace(std::move(pty.value()));
    for (const char* port : {"COM1", "COM2", "COM3", "COM4"}) {
        WriteProfile("SerialPorts", port, m_pty->slavePath());
    }
}

void AppTest::LogInAs(std::string user, std::string password) {
    m_user = std::move(user);
    m_password = std::move(password);
}

bool AppTest::MakeFirstCameraLive() {
    CLocatorDoc& doc = *app->SiteDocument();
    for (const auto& [key, site] : doc.m_Cameras) {
        if (auto* camera = dynamic_cast<CBaseCameraSite*>(site)) {
            doc.m_pLiveCamera = camera;
            return true;
        }
    }
    return false;
}

void AppTest::StartAsOperatorOnSampleSite() {
    WriteSite();
    UsePortPty();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
}

void AppTest::StartAsOperatorWithoutPort() {
    WriteSite();
    LogInAs("oper", "watch");
    ASSERT_TRUE(Start(Build::Standalone3D));
    ASSERT_TRUE(app->UserLoggedIn());
}

BOOL AppTest::Start(Build build) {
    if (!m_user.empty()) {
        prompts->AnswerModal([user = m_user, password = m_password](CDialog& dialog) {
            auto* login = dynamic_cast<CNamePasswordDlg*>(&dialog);
            ASSERT_NE(login, nullptr) << "dialog " << dialog.GetTemplateId();
            login->SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, user);
            login->OnOK();
            login->SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, password);
            login->OnOK();
        });
    }
    app = MakeApp(build);
    m_started = app->InitInstance() != FALSE;
    return m_started ? TRUE : FALSE;
}

int AppTest::Stop() {
    if (m_started && app->m_pMainWnd) {
        app->m_pMainWnd->PostMessage(WM_CLOSE);
    }
    return RunToEnd();
}

int AppTest::RunToEnd() {
    int code = 0;
    if (m_started && app->m_pMainWnd) {
        code = app->Run();
    } else {
        code = app->ExitInstance();
    }
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
        app->m_pMainWnd->DestroyWindow();
    }
    mor::afx::test::Pump();
    app.reset();
    m_started = false;
    return code;
}

BOOL AppTest::StartAndStop(Build build) {
    const BOOL started = Start(build);
    Stop();
    return started;
}

std::vector<std::string> AppTest::LogLines() const {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream stream(text.str());
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // "%b %d %H:%M:%S " is 16 characters.
        lines.push_back(line.size() >= 16 ? line.substr(16) : line);
    }
    return lines;
}

::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& want : expected) {
        while (at < lines.size() && lines[at] != want) {
            ++at;
        }
        if (at == lines.size()) {
            std::string all;
            for (const std::string& line : lines) {
                all += "\n  " + line;
            }
            return ::testing::AssertionFailure()
                   << "\"" << want << "\" missing or out of order in the log:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

std::string AppTest::UnitReadsUntil(const std::string& text) {
    std::string answers;
    // Generous: a loaded machine is slow, and the wait ends as soon as the text has come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answers.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::byte buffer[64];
        auto got = UnitPort().ReadSome(buffer, std::chrono::milliseconds(100));
        if (!got.ok()) {
            ADD_FAILURE() << got.error().message;
            break;
        }
        answers.append(reinterpret_cast<const char*>(buffer), got.value());
    }
    return answers;
}

std::vector<std::string> ActivityLines(const CLocatorDoc& doc) {
    std::vector<std::string> texts;
    std::ifstream in(doc.m_ActivityLogFile);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return texts;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void AppTest::AnswerLogin(const std::string& user, const std::string& password) {
    prompts->AnswerModal([user, password](CDialog& dialog) {
        const UINT entry = dialog.GetTemplateId() == CLoginDlg::kTemplateId
                               ? UINT(CLoginDlg::IDC_ENTRY)
                               : UINT(CNamePasswordDlg::IDC_ENTRY);
        dialog.SetDlgItemText(entry, user);
        dialog.OnOK();
        dialog.SetDlgItemText(entry, password);
        dialog.OnOK();
    });
}

void AppTest::SelectOnItsMap(CSite* site) {
    CLocatorDoc* doc = app->SiteDocument();
    CLocatorView* view = app->MapView();
    ASSERT_NE(view, nullptr);
    if (site != nullptr) {
        if (auto* map = dynamic_cast<CPlan*>(doc->m_Plans.Get(site->m_String2));
            map && map != doc->m_pCurrentMap) {
            doc->m_pCurrentMap = map;
            app->SetCurrentMap(map);
        }
    }
    view->Select(site);
}

void AppTest::EnterProgrammingMode() {
    ASSERT_NE(app->CurrentUser(), nullptr);
    app->CurrentUser()->m_Rights.SetAt("Program Button", "Program Button");
    app->SetProgrammingMode(1);
}

} // namespace mor::app::test
