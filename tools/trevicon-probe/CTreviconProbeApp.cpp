#include "tools/trevicon-probe/CTreviconProbeApp.h"

#include "platform/afx/Dib.h"
#include "platform/vb/VbWait.h"
#include "readerctl/core/frmInfo.h"
#include "readerctl/display/cDIBSection.h"
#include "tools/trevicon-probe/ProbeSound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kUsage = "usage: trevicon-probe sound FILE\n"
                               "       trevicon-probe form NAME [--screenshot FILE]\n"
                               "       trevicon-probe dib W H FILE\n"
                               "\n"
                               "sound  plays FILE (.ul mu-law bytes, or a PCM wave at 8000 Hz)\n"
                               "       through the control's audio ring, in 1,600-byte chunks,\n"
                               "       on the device MOR_WAVE_OUT names: silent (the default),\n"
                               "       none, alsa[:device] or wav:PATH\n"
                               "form   shows a form of the library (frmInfo) for 3 seconds, or\n"
                               "       saves its picture to FILE as PNG\n"
                               "dib    makes a W x H DIB section of random pixels and writes it\n"
                               "       to FILE as a 24-bit BMP\n";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "trevicon-probe: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

int Failed(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "trevicon-probe: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

} // namespace

CTreviconProbeApp::CTreviconProbeApp(std::vector<std::string> args)
    : CWinApp("trevicon-probe"), m_args(std::move(args)) {}

BOOL CTreviconProbeApp::InitInstance() {
    if (m_args.empty()) {
        m_exitCode = Usage("no command");
    } else if (m_args[0] == "--help" || m_args[0] == "-h") {
        std::fputs(kUsage, stdout);
    } else {
        const std::vector<std::string> rest(m_args.begin() + 1, m_args.end());
        if (m_args[0] == "sound") {
            m_exitCode = Sound(rest);
        } else if (m_args[0] == "form") {
            m_exitCode = Form(rest);
        } else if (m_args[0] == "dib") {
            m_exitCode = Dib(rest);
        } else {
            m_exitCode = Usage("what is \"" + m_args[0] + "\"?");
        }
    }
    // A check, not a program that stays: the event loop ends at once with the exit code.
    AfxPostQuitMessage(m_exitCode);
    return TRUE;
}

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
        return Failed("sound", samples.error().message);
    }
    mor::Result<treviconprobe::PlayReport> played = treviconprobe::PlaySamples(samples.value());
    if (!played) {
        return Failed("sound", played.error().message);
    }
    const char* device = std::getenv("MOR_WAVE_OUT");
    std::printf("trevicon-probe: played %zu bytes (%.2f s) in %d chunks on %s\n",
                played.value().bytes, double(played.value().bytes) / 16000.0, played.value().chunks,
                device && *device ? device : "silent");
    return 0;
}

int CTreviconProbeApp::Form(const std::vector<std::string>& args) {
    std::string screenshot;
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
    for (const mor::vb::VbControlLine& c : form.Template()->controls) {
        std::printf("frmInfo.%s %s %d,%d %dx%d twips\n", c.name.c_str(),
                    mor::vb::VbControlKindName(c.kind), c.rect.left, c.rect.top, c.rect.width,
                    c.rect.height);
    }
    if (screenshot.empty()) {
        mor::vb::WaitPumping([] { return false; }, std::chrono::seconds(3));
    } else {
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
    if (mor::Result<void> written = mor::afx::WriteBmpFile(args[2], *dib.hDib()); !written) {
        return Failed("dib", written.error().message);
    }
    std::printf("trevicon-probe: %d x %d, %d bytes a row, written to %s\n", dib.Width(),
                dib.Height(), dib.BytesPerScanLine(), args[2].c_str());
    return 0;
}
