// The DirectShow builds: no card probes and no screen-height guard; after start-up they log
// the system font's width and start their capture object on the video window.

#include "console/app/CLogEntry.h"
#include "console/app/CMor3App.h"
#include "console/builds/BuildVariants.h"
#include "console/capture/KorStillCap.h"
#include "console/frame/CMainFrame.h"
#include "platform/afx/DisplayInfo.h"

#include <cstdint>

namespace {

class DirectShowCapture : public CaptureVariant {
public:
    CaptureBackEnd BackEnd() const override { return CaptureBackEnd::DirectShow; }
    bool ProbesCards() const override { return false; }
    const char* CardRefusal(int) const override { return nullptr; }
    bool RequiresScreenHeight600() const override { return false; }

    void AfterStartupSettings(CMor3App& app) override {
        CLogEntry("Font width size %u",
                  static_cast<unsigned>(mor::afx::CurrentDisplay().systemFontWidth));
        if (app.m_bWinNT) {
            CLogEntry("Running WinNT or Win 2000");
        }
        app.m_pCaptureObject = std::make_unique<KorStillCap>();
        HWND video = app.m_pMainFrame ? app.m_pMainFrame->m_hVideoWnd : nullptr;
        if (app.m_pCaptureObject->StartCapture(video)) {
            CLogEntry(
                "Initializing Radeon card, pointer = ",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(app.m_pCaptureObject.get())));
        } else {
            CLogEntry("Radeon card not initialized");
        }
    }

    void AfterExit(CMor3App& app) override {
        if (app.m_pCaptureObject) {
            app.m_pCaptureObject->Shutdown();
            app.m_pCaptureObject.reset();
        }
    }
};

} // namespace

std::unique_ptr<CaptureVariant> MakeDirectShowCapture() {
    return std::make_unique<DirectShowCapture>();
}
