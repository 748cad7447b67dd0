/*
 * Runs a script against controls in a host window and turns the outcome into an exit code.
 * InitInstance does all the work: it reads the command line, loads the script, opens the window,
 * runs the script to its end and names the lines that went wrong on standard error. It then posts
 * the quit message, so the message loop that follows has nothing left to do. The exit code travels
 * in m_exitCode, which each way out of InitInstance sets and ExitInstance returns.
 */
#include "CControlHostApp.h"

#include "CControlHostWnd.h"
#include "ControlHostScript.h"

#include "platform/afx/Prompts.h"
#include "platform/base/StableSort.h"
#include "platform/base/TerminalLine.h"
#include "platform/win/FileIo.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The host's lines are UTF-8 already: the control's text was converted at its edge.
void Print(const std::string& line) {
    mor::PrintLine(stdout, line, {});
}

constexpr const char* kUsage = "usage: control-host [--registry FILE] SCRIPT\n"
                               "       control-host --help\n";

// Returns the exit code for a bad start, so a caller can print the problem and set m_exitCode in
// one statement.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "control-host: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

} // namespace

std::string CControlHostApp::Help() {
    return std::string(kUsage) +
           "\n"
           "Opens a window, creates controls by class identifier or ProgID and runs SCRIPT\n"
           "(\"-\": standard input) against them, printing what happens on standard output.\n"
           "Without a display it runs on Qt's offscreen platform. SIGTERM or SIGINT (Ctrl-C)\n"
           "closes any box that is open and ends the script where it stands.\n"
           "\n"
           "  --registry FILE  the registry store (where \"register\" writes) is FILE\n"
           "  --help           this text\n"
           "\n"
           "Exit code 0 when the script ran to its end (calls the control refused are part of\n"
           "its output), 1 when a line of it could not be read (an unknown command, missing,\n"
           "extra or bad words; the other lines still run), 2 for a bad command line or a\n"
           "script that cannot be read, 3 when SIGTERM or SIGINT stopped it before its end,\n"
           "4 for a script error: a line it could not carry out (a control that could not be\n"
           "made or was never made, a member the control lacks, a host step that failed; the\n"
           "other lines still run) or a box closed unanswered: a message box that the queued\n"
           "\"answer box\" does not fit, or, on the offscreen platform where nobody can answer,\n"
           "a message box, dialog, file or print dialog, pop-up menu or form with no answer\n"
           "queued (it is closed and the script ends there; on a display it waits for a\n"
           "person). 3 goes before 4, 4 before 1. Standard error names each line.\n"
           "\n" +
           ControlHostScript::Help();
}

CControlHostApp::CControlHostApp(std::vector<std::string> args)
    : CWinApp("control-host"), m_args(std::move(args)) {}

BOOL CControlHostApp::InitInstance() {
    std::string scriptName;
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == "--registry" && i + 1 < m_args.size()) {
            // Takes effect at once and so is in place before any script line can write to the
            // registry. A --registry without a file after it falls through to the usage text.
            mor::win::RegistryStore::SetInstancePath(m_args[++i]);
        } else if (scriptName.empty() && (m_args[i] == "-" || !m_args[i].starts_with("-"))) {
            // A single dash is a script name, standard input, while any other word that starts
            // with a dash is refused. So is a second script name.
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
        // Two different failures: the outer test is for a read that went wrong, the inner one for
        // a file that does not exist. Both end with code 2.
        if (!bytes || !bytes.value()) {
            m_exitCode = Usage("cannot read " + scriptName);
            return FALSE;
        }
        script = std::move(*bytes.value());
    }

    // What the layers log (a control that cannot be made, a refused call) is part of the output;
    // it is the system's text, the rest of the output UTF-8 already.
    mor::win::ScopedWarningHandler log(
        [](std::string_view text) { mor::PrintLine(stdout, "log: ", text); });
    AfxEnableControlContainer();
    // Made after the log handler and therefore destroyed before it, so what is logged while the
    // window goes away still reaches the output.
    auto host = std::make_unique<CControlHostWnd>(&Print);
    if (!host->Create(nullptr)) {
        m_exitCode = Usage("cannot open the host window");
        return FALSE;
    }
    host->ShowWindow(SW_SHOW);
    // From here on the run counts as good, and the code only changes if the script reports a
    // problem.
    m_exitCode = 0;
    {
        // Offscreen nobody sees a box, and nobody can answer it.
        ControlHostScript runner(*host, &Print,
                                 mor::afx::ShownPromptsReachSomeone()
                                     ? ScriptAnswers::Unqueued::GoToAPerson
                                     : ScriptAnswers::Unqueued::AreClosed);
        runner.Run(script);
        // Each line named in the script's order, whatever was wrong with it.
        std::vector<std::pair<ControlHostScript::LineProblem, const char*>> named;
        for (const ControlHostScript::LineProblem& line : runner.UnreadLines()) {
            named.emplace_back(line, "could not be read");
            m_exitCode = 1;
        }
        for (const ControlHostScript::LineProblem& line : runner.ScriptErrors()) {
            named.emplace_back(line, "could not be carried out");
            m_exitCode = 4;
        }
        // The two lists were added one after the other, so sorting by number mixes them into
        // script order. Because the sort is stable, two problems of one line keep the order they
        // were added in.
        mor::StableSort(
            named, [](const auto& a, const auto& b) { return a.first.number < b.first.number; });
        for (const auto& [line, what] : named) {
            std::fprintf(stderr, "control-host: %s: line %d %s: %s\n", scriptName.c_str(),
                         line.number, what, line.problem.c_str());
        }
        // Zero means that no signal cut the script short; otherwise it is the number of the line
        // where it stopped.
        if (const int last = runner.CutShortAfter(); last > 0) {
            std::fprintf(stderr,
                         "control-host: %s: stopped by a signal at line %d; the lines after it "
                         "were not run\n",
                         scriptName.c_str(), last);
            m_exitCode = 3;
        }
    }
    // The runner refers to the window, so its block has to end before the window is destroyed.
    host->DestroyWindow();
    // Posted before the message loop starts, so the loop ends as soon as it reaches this message.
    // The 0 is not the exit code of the program, which ExitInstance supplies.
    AfxPostQuitMessage(0);
    return TRUE;
}

int CControlHostApp::ExitInstance() {
    // Called for what the base class does at the end; its result is dropped in favour of the
    // script's own code.
    CWinApp::ExitInstance();
    return m_exitCode;
}
