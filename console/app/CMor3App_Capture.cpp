// The still of the live camera in the DirectShow builds: asked of the capture object, saved
// when its frame comes, and recorded only once the file is there.

#include "console/app/CMor3App.h"

#include "console/capture/KorStillCap.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CBaseCameraSite.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <chrono>
#include <filesystem>

namespace {
constexpr const char* kCannotCreate = "Cannot Create Capture File";
}

void CMor3App::CaptureLiveStill() {
    CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || !doc->m_pLiveCamera || !m_pCaptureObject) {
        return;
    }
    mor::win::Clock& clock = ConsoleClock();
    const std::time_t now = std::chrono::system_clock::to_time_t(clock.Now());
    const std::filesystem::path file = doc->MakeCaptureFile(clock.LocalTime());
    const unsigned camera = doc->m_pLiveCamera->m_Word2;
    mor::Result<void> asked =
        !file.empty()
            ? m_pCaptureObject->RequestStillCapture(
                  file.string(),
                  [this, camera, now](const std::string&, const mor::Result<void>& saved) {
                      if (saved) {
                          AddActivity(mor::Format("Video Capture\tCamera %u", camera), now);
                      }
                  })
            : mor::Result<void>(mor::MakeError("no capture file name"));
    if (!asked) {
        AfxMessageBox(kCannotCreate);
    }
}
