// The DirectShow builds: no card probes and no screen-height guard; after start-up they log
// the system font's width and start their capture object on the video window.

#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/builds/LiveCameraSteering.h"
#include "console/capture/KorStillCap.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMDIMemo.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CShowCapture.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CInitSetup.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/MultiDocTemplate.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

// The site-map document's templates share its resource.
constexpr UINT kDocTemplateResource = 129;

// The capture's profile values and the initial-setup record's brightness and standard.
StillCapSettings ReadSettings(CMor3App& app) {
    StillCapSettings settings;
    settings.captureSource = app.GetProfileString("Settings", "CaptureSource", "auto");
    // A device path is native from here to where the device is opened.
    settings.captureDevice = ConsoleSettings().GetNativePath(Profile::CaptureSource);
    settings.bitsPerPixel = app.GetProfileInt("Settings", "bitsppixel", 24);
    const int tvStandard =
        app.GetProfileInt("Settings", "TVStandard", DefaultTvStandard(app.VideoFormat()));
    settings.tvStandard = StartupTvStandard(
        tvStandard, app.InitialSetupFound() ? std::optional<int>(app.VideoFormat()) : std::nullopt);
    // Written back at once, so they can be found and changed.
    const int pinIn = app.GetProfileInt("settings", "pinin", 0);
    app.WriteProfileInt("settings", "pinin", pinIn);
    settings.input = app.GetProfileInt("settings", "pinout", 0);
    app.WriteProfileInt("settings", "pinout", settings.input);
    CLocatorDoc* doc = GetLocatorDoc();
    const auto* record =
        doc ? dynamic_cast<const CInitSetup*>(doc->m_Keypads.Get(CMor3App::kInitialSetupKey))
            : nullptr;
    settings.brightness = record ? record->m_Word3 : 32;
    return settings;
}

class DirectShowCapture : public CaptureVariant {
public:
    CaptureBackEnd BackEnd() const override { return CaptureBackEnd::DirectShow; }
    bool ProbesCards() const override { return false; }
    const char* CardRefusal(int) const override { return nullptr; }
    bool RequiresScreenHeight600() const override { return false; }

    void AfterStartupSettings(CMor3App& app) override {
        // A second view of the site-map document: a stored still in a report window.
        app.NoteCaptureTemplate(app.AddDocTemplate(
            CMultiDocTemplate::Make<CLocatorDoc, CMDIMemo, CShowCapture>(kDocTemplateResource)));
        CLogEntry("Font width size %u",
                  static_cast<unsigned>(mor::afx::CurrentDisplay().systemFontWidth));
        if (app.RunsOnWinNT()) {
            CLogEntry("Running WinNT or Win 2000");
        }
        KorStillCap& capture = app.InstallCaptureObject(
            std::make_unique<KorStillCap>([](const std::string& line) { CLogEntry{line}; }));
        HWND video = app.MainFrame() ? app.MainFrame()->m_hVideoWnd : nullptr;
        if (app.MainFrame()) {
            CMor3App* owner = &app;
            // Filled member by member: g++ 12 warns (-Wmaybe-uninitialized, wrongly) on the
            // card's functions of a host made with designated members in an optimised build.
            VideoScreenHost host;
            host.capture = &capture;
            host.videoMode = [owner] { return owner->VideoMode(); };
            host.setVideoMode = [owner](int mode) { owner->SetVideoMode(mode); };
            host.steering = LiveCameraSteering(*owner);
            host.log = [](const std::string& line) { CLogEntry{line}; };
            host.passDoubleClick = ProgrammingDoubleClick(*owner);
            app.MainFrame()->m_wndVideo.SetHost(std::move(host));
        }
        if (capture.StartCapture(video, ReadSettings(app))) {
            if (app.MainFrame()) {
                app.MainFrame()->m_wndVideo.StartPreview();
            }
            CLogEntry("Initializing Radeon card, pointer = ",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(&capture)));
        } else {
            CLogEntry("Radeon card not initialized");
        }
    }

    void AfterExit(CMor3App& app) override {
        if (KorStillCap* capture = app.CaptureObject()) {
            capture->Shutdown();
            app.DropCaptureObject();
        }
    }
};

} // namespace

std::unique_ptr<CaptureVariant> MakeDirectShowCapture() {
    return std::make_unique<DirectShowCapture>();
}
