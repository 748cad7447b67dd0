#include "CControlHostApp.h"

#include "CControlHostWnd.h"
#include "ControlHostScript.h"

#include "platform/win/FileIo.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>

namespace {

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "control-host: %s\nusage: control-host [--registry FILE] SCRIPT\n",
                 problem.c_str());
    return 2;
}

} // namespace

CControlHostApp::CControlHostApp(std::vector<std::string> args)
    : CWinApp("control-host"), m_args(std::move(args)) {}

BOOL CControlHostApp::InitInstance() {
    std::string scriptName;
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == "--registry" && i + 1 < m_args.size()) {
            mor::win::RegistryStore::SetInstancePath(m_args[++i]);
        } else if (scriptName.empty() && (m_args[i] == "-" || !m_args[i].starts_with("-"))) {
            scriptName = m_args[i];
        } else {
            m_exitCode = Usage("what is \"" + m_args[i] + "\"?");
            return FALSE;
        }
    }
    if (scriptName.empty()) {
        m_exitCode = Usage("no script");
        return FALSE;
    }
    std::string script;
    if (scriptName == "-") {
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        auto bytes = mor::win::ReadFileIfExists(scriptName);
        if (!bytes || !bytes.value()) {
            m_exitCode = Usage("cannot read " + scriptName);
            return FALSE;
        }
        script = std::move(*bytes.value());
    }

    // What the layers log (a control that cannot be made, a refused call) is part of the output.
    mor::win::ScopedWarningHandler log(
        [](std::string_view text) { Print("log: " + std::string(text)); });
    AfxEnableControlContainer();
    auto host = std::make_unique<CControlHostWnd>(&Print);
    if (!host->Create(nullptr)) {
        m_exitCode = Usage("cannot open the host window");
        return FALSE;
    }
    host->ShowWindow(SW_SHOW);
    {
        ControlHostScript runner(*host, &Print);
        runner.Run(script);
    }
    host->DestroyWindow();
    m_exitCode = 0;
    AfxPostQuitMessage(0);
    return TRUE;
}

int CControlHostApp::ExitInstance() {
    CWinApp::ExitInstance();
    return m_exitCode;
}
