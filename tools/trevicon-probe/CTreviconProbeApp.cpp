/*
 * Runs one probe command and ends with its exit code. InitInstance picks the handler by the first
 * argument, hands it the remaining ones and keeps the returned code in m_exitCode, which
 * ExitInstance gives back once the posted quit ends the loop. Each handler checks its arguments
 * before it touches sound, a form, a bitmap or the network. Form and Serve have to wait, so they
 * pump messages themselves while InitInstance is still running.
 */
#include "tools/trevicon-probe/CTreviconProbeApp.h"

#include "platform/afx/Dib.h"
#include "platform/base/Cp1252.h"
#include "platform/base/TerminalLine.h"
#include "platform/com/EventSink.h"
#include "platform/vb/VbWait.h"
#include "platform/vb/VbWinsock.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/frmInfo.h"
#include "readerctl/display/cDIBSection.h"
#include "readerctl/unitlink/ServerMode.h"
#include "tools/trevicon-probe/ProbeSound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Usage and HelpText share this text, so a changed option or limit in a handler has to be changed
// here as well.
constexpr const char* kUsage = "usage: trevicon-probe sound FILE\n"
                               "       trevicon-probe form NAME [--screenshot FILE]\n"
                               "       trevicon-probe dib W H FILE\n"
                               "       trevicon-probe serve FILE [--address A] [--seconds N]\n"
                               "\n"
                               "sound  plays FILE (.ul mu-law bytes, or a PCM wave at 8000 Hz)\n"
                               "       through the control's audio ring, in 1,600-byte chunks,\n"
                               "       on the device MOR_WAVE_OUT names: silent (the default),\n"
                               "       none, alsa[:device] or wav:PATH\n"
                               "form   shows a form of the library (frmInfo) for 3 seconds, or\n"
                               "       saves its picture to FILE as PNG\n"
                               "dib    makes a W x H DIB section of random pixels and writes it\n"
                               "       to FILE as a 24-bit BMP\n"
                               "serve  serves the fields of the raw recorded FILE to one viewer\n"
                               "       on port 1024 of address A (default 127.0.0.1) until the\n"
                               "       viewer goes or N seconds (default 600) passed\n";

// Reports a wrong command line. The 2 is the exit code, which callers return directly; it tells a
// usage error from a command that failed with 1.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "trevicon-probe: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// Reports a well-formed command that could not be carried out. The text is printed as given, so
// handlers convert Cp1252 error messages to UTF-8 before they call this.
int Failed(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "trevicon-probe: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

} // namespace

const char* CTreviconProbeApp::HelpText() {
    return kUsage;
}

// The list must start with the command word, without the program name, because InitInstance reads
// the command from element 0.
CTreviconProbeApp::CTreviconProbeApp(std::vector<std::string> args)
    : CWinApp("trevicon-probe"), m_args(std::move(args)) {}

BOOL CTreviconProbeApp::InitInstance() {
    if (m_args.empty()) {
        m_exitCode = Usage("no command");
    } else {
        // Element 0 exists in this branch, so begin() + 1 is valid; with a command alone the rest
        // is empty and the handler reports what it lacks.
        const std::vector<std::string> rest(m_args.begin() + 1, m_args.end());
        if (m_args[0] == "sound") {
            m_exitCode = Sound(rest);
        } else if (m_args[0] == "form") {
            m_exitCode = Form(rest);
        } else if (m_args[0] == "dib") {
            m_exitCode = Dib(rest);
        } else if (m_args[0] == "serve") {
            m_exitCode = Serve(rest);
        } else {
            m_exitCode = Usage("what is \"" + m_args[0] + "\"?");
        }
    }
    // A check, not a program that stays: the event loop ends at once with the exit code.
    AfxPostQuitMessage(m_exitCode);
    // TRUE even when the command failed: the outcome travels in m_exitCode only.
    return TRUE;
}

// Runs the base class's cleanup but drops its result in favour of the handler's code.
int CTreviconProbeApp::ExitInstance() {
    CWinApp::ExitInstance();
    return m_exitCode;
}

int CTreviconProbeApp::Sound(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage("sound takes one file");
    }
    mor::Result<std::vector<uint8_t>> samples = treviconprobe::LoadSound(args[0]);
    if (!samples) {
        return Failed("sound", mor::Cp1252ToUtf8(samples.error().message));
    }
    mor::Result<treviconprobe::PlayReport> played = treviconprobe::PlaySamples(samples.value());
    if (!played) {
        return Failed("sound", mor::Cp1252ToUtf8(played.error().message));
    }
    // Read here only for the report. Unset and empty both print as "silent", the default the usage
    // text names. The seconds come from 16,000 bytes each, which is 8000 samples of two bytes:
    // 40,000 bytes print as 2.50 s.
    const char* device = std::getenv("MOR_WAVE_OUT");
    std::printf("trevicon-probe: played %zu bytes (%.2f s) in %d chunks on %s\n",
                played.value().bytes, double(played.value().bytes) / 16000.0, played.value().chunks,
                device && *device ? device : "silent");
    return 0;
}

int CTreviconProbeApp::Form(const std::vector<std::string>& args) {
    std::string screenshot;
    // Only one or three arguments pass. "form frmInfo --screenshot" without a file has two and
    // ends in the usage text.
    if (args.size() == 3 && args[1] == "--screenshot") {
        screenshot = args[2];
    } else if (args.size() != 1) {
        return Usage("form takes a name and perhaps --screenshot FILE");
    }
    if (args[0] != "frmInfo") {
        return Failed("form", "no form \"" + args[0] + "\" (the library's: frmInfo)");
    }
    mor::readerctl::frmInfo form;
    form.Show();
    if (!form.Loaded()) {
        return Failed("form", "frmInfo cannot be shown");
    }
    // The template is dereferenced without a check of its own, so this must stay behind the
    // Loaded() test.
    for (const mor::vb::VbControlLine& c : form.Template()->controls) {
        std::printf("frmInfo.%s %s %d,%d %dx%d twips\n", c.name.c_str(),
                    mor::vb::VbControlKindName(c.kind), c.rect.left, c.rect.top, c.rect.width,
                    c.rect.height);
    }
    // The condition never holds, so the wait lasts the full three seconds while the form still
    // gets its messages.
    if (screenshot.empty()) {
        mor::vb::WaitPumping([] { return false; }, std::chrono::seconds(3));
    } else {
        // Handles what Show() left in the queue before the picture is taken, since no event loop
        // has run for the form yet.
        AfxPumpPendingMessages();
        if (!form.SaveScreenshot(screenshot)) {
            form.Unload();
            return Failed("form", "cannot save " + screenshot);
        }
        std::printf("trevicon-probe: frmInfo saved to %s\n", screenshot.c_str());
    }
    form.Unload();
    return 0;
}

int CTreviconProbeApp::Dib(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return Usage("dib takes a width, a height and a file");
    }
    // Snapshots and stills are screen-sized: anything past 8192 pixels a side is a typing error.
    const auto side = [](const std::string& text) {
        // Gives 0 for a refused side, which no valid side can be. "640" gives 640; "640x" stops at
        // the x, and "" and "0" both give 0 and fail the lower bound. A number too large for long
        // is clamped by strtol and fails the upper bound.
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        return end && *end == '\0' && value >= 1 && value <= 8192 ? int(value) : 0;
    };
    const int width = side(args[0]), height = side(args[1]);
    if (width == 0 || height == 0) {
        return Usage("a width and a height of 1 to 8192 pixels");
    }
    mor::readerctl::cDIBSection dib;
    if (!dib.Create(width, height)) {
        return Failed("dib", "no section of that size");
    }
    dib.RandomiseBits(false);
    // The section is dereferenced here, so Create must have succeeded first.
    if (mor::Result<void> written = mor::afx::WriteBmpFile(args[2], *dib.hDib()); !written) {
        return Failed("dib", mor::Cp1252ToUtf8(written.error().message));
    }
    std::printf("trevicon-probe: %d x %d, %d bytes a row, written to %s\n", dib.Width(),
                dib.Height(), dib.BytesPerScanLine(), args[2].c_str());
    return 0;
}

namespace {

// Prints the control's messages as the container would show them. The control tells a
// viewer's normal close in its error form ("ERROR: 0Connection Closed by client!"); here it is
// the end of the session the probe waits for, and is said so.
class MessagePrinter : public mor::com::IEventSink {
public:
    void OnEvent(const mor::com::EventCall& call) override {
        // Other events are ignored, and the check for arguments guards the args[0] read below.
        if (call.name != "DisplayMessage" || call.args.empty()) {
            return;
        }
        const std::string text = call.args[0].bstrVal();
        // Built once, on the first message. The comparison is exact, so the prefix and resource
        // text must match what the control sends; otherwise the raw message is printed.
        static const std::string viewerClosed =
            "ERROR: 0" +
            mor::readerctl::GetResText(mor::readerctl::TextId::ConnectionClosedByClient);
        mor::PrintLine(stdout, "trevicon-probe: ",
                       text == viewerClosed ? "the viewer closed its connection" : text);
    }
};

} // namespace

int CTreviconProbeApp::Serve(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage("serve takes a file");
    }
    std::string address = "127.0.0.1";
    int seconds = 600;
    // Starts at 1 because args[0] is the file. An option that comes last without its value fails
    // the size test and is reported as unknown; a repeated option takes its last value.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--address" && i + 1 < args.size()) {
            address = args[++i];
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            char* end = nullptr;
            const long value = std::strtol(args[++i].c_str(), &end, 10);
            // The upper limit is one day, 24 x 3600 seconds.
            if (!end || *end != '\0' || value < 1 || value > 86400) {
                return Usage("--seconds takes 1 to 86400");
            }
            seconds = int(value);
        } else {
            return Usage("what is \"" + args[i] + "\"?");
        }
    }
    // Set before the control and server exist, so that the address is in place when listening
    // begins.
    mor::vb::VbWinsock::SetListenAddress(address);
    auto control = std::make_shared<mor::readerctl::Vidmora>();
    auto printer = std::make_shared<MessagePrinter>();
    // Subscribed before serving starts, so messages sent during the start are printed too.
    control->Advise(printer);
    mor::readerctl::UnitLink* link = control->Link();
    if (link == nullptr) {
        return Failed("serve", "the control has no unit link");
    }
    mor::readerctl::ServerMode server(*control, *link);
    bool connected = false;
    bool gone = false;
    server.onViewerConnected = [&](const std::string&) { connected = true; };
    // A departure counts only after a viewer has connected; one reported earlier leaves gone false
    // and the wait goes on.
    server.onViewerGone = [&] { gone = connected; };
    server.ServeFileToRemote(args[0]);
    // ServeFileToRemote's outcome is read from the server's state afterwards.
    if (!server.FileOpen()) {
        return Failed("serve", "cannot serve " + args[0]);
    }
    std::printf("trevicon-probe: serving %d blocks of %s at %s:%d\n", server.FileBlockCount(),
                args[0].c_str(), address.c_str(), int(mor::readerctl::ServerMode::kViewerPort));
    // Output to a pipe or file is buffered, so without this a script waiting for the line might
    // not see it until the session is over.
    std::fflush(stdout);
    // Ends when the viewer has gone or the time is up; both lead to exit code 0.
    mor::vb::WaitPumping([&] { return gone; }, std::chrono::seconds(seconds));
    control->Terminate();
    return 0;
}
