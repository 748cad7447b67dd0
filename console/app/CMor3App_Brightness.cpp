// "Brightness" (32776): the brightness dialog over the live video. The position starts from
// the card's own brightness (the initial-setup record's when the card does not answer, and in
// the DirectShow builds), every change is stored in the record and the non-iconic file, and
// goes to the card or the capture at once.

#include "console/app/CMor3App.h"

#include "console/capture/KorStillCap.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/dialogs/video/CBrightnessDlg.h"
#include "console/dialogs/video/CCaptureControlsDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/site/CInitSetup.h"
#include "platform/afx/CmdUI.h"

#include <optional>

namespace {

// The card's brightness adjustment.
constexpr int16_t kBrightnessAdjustment = 2;
// Without a record the DirectShow capture starts at mid-scale, the cards at their default.
constexpr int kDirectShowNoRecordBrightness = 32;

CInitSetup* InitialSetupRecord(CLocatorDoc* doc) {
    return doc ? dynamic_cast<CInitSetup*>(doc->m_Keypads.Get(CMor3App::kInitialSetupKey))
               : nullptr;
}

// Hides the live window around a dialog of the DirectShow builds, and shows it again.
class LiveWindowHidden {
public:
    explicit LiveWindowHidden(CMor3App& app) : m_app(app) {
        if (Window()) {
            ShowVideoWindow(*Window(), m_app.CaptureObject(), SW_HIDE);
        }
    }
    ~LiveWindowHidden() {
        if (Window()) {
            ShowVideoWindow(*Window(), m_app.CaptureObject(), SW_SHOW);
        }
    }

private:
    CWnd* Window() const {
        CMainFrame* frame = m_app.MainFrame();
        return frame && frame->m_wndVideo.m_hWnd ? &frame->m_wndVideo : nullptr;
    }
    CMor3App& m_app;
};

} // namespace

void CMor3App::ShowCaptureProperties(CLocatorDoc& doc, CInitSetup& record) {
    const auto shown = m_pCaptureObject->ReadDeviceControls();
    if (shown) {
        CCaptureControlsDlg::Controls controls{shown->brightness, shown->standard, shown->input};
        KorStillCap* capture = m_pCaptureObject.get();
        CCaptureControlsDlg dialog(
            controls,
            [capture](const CCaptureControlsDlg::Controls& c) {
                return capture->ApplyDeviceControls({c.brightness, c.standard, c.input});
            },
            m_pMainFrame);
        int answer = IDCANCEL;
        {
            LiveWindowHidden hidden(*this);
            ConsoleModal().store(1);
            answer = dialog.DoModal();
            ConsoleModal().store(0);
        }
        if (answer == IDOK) {
            // Kept, so the next start sets the device the same way.
            record.m_Word3 = static_cast<uint16_t>(dialog.Values().brightness);
            WriteProfileInt("settings", "pinout", dialog.Values().input);
        }
    }
    // The device's own standard, read back: 1 NTSC, 0 PAL, as the set-up dialog shows.
    const int standard = m_pCaptureObject->RecordStandard();
    record.m_Words[6] = static_cast<uint16_t>(standard);
    m_nVideoFormat = standard;
    mor::schedules::SaveThirdFile(doc);
}

void CMor3App::OnUpdateBrightness(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nVideoMode == DisplayMode::ThirdVideo &&
                   (m_nCaptureKind != CaptureKind::None || m_pCaptureObject != nullptr));
}

void CMor3App::OnBrightness() {
    CLocatorDoc* doc = GetLocatorDoc();
    CInitSetup* record = InitialSetupRecord(doc);
    const bool directShow = Capture().BackEnd() == CaptureBackEnd::DirectShow;
    if (directShow && (!record || !m_pCaptureObject)) {
        return;
    }
    CBrightnessDlg::Actions actions;
    if (Capture().BackEnd() != CaptureBackEnd::None) {
        actions.store = [doc, record](int position) {
            if (record && doc) {
                record->m_Word3 = static_cast<uint16_t>(position);
                mor::schedules::SaveThirdFile(*doc);
            }
        };
    }
    int position = record ? record->m_Word3 : CBrightnessDlg::kDefaultBrightness;
    if (directShow) {
        if (Settings().Get(Profile::ShowVideoSetup) != 0) {
            ShowCaptureProperties(*doc, *record);
            return;
        }
        if (!record) {
            position = kDirectShowNoRecordBrightness;
        }
        actions.apply = [this](int p) { (void)m_pCaptureObject->ApplyBrightness(p); };
    } else if (m_nCaptureKind != CaptureKind::None) {
        // The card's own brightness, which a failed call leaves to the record's.
        if (const int16_t now = Capture().GetVideoAdjustments(kBrightnessAdjustment); now >= 0) {
            position = now;
        }
        actions.apply = [this](int p) {
            Capture().SetVideoAdjustments(kBrightnessAdjustment, static_cast<int16_t>(p));
        };
    }
    std::optional<LiveWindowHidden> hidden;
    if (directShow) {
        hidden.emplace(*this);
    }
    CBrightnessDlg dialog(Settings().Get(Profile::BrightnessRange), position, std::move(actions),
                          m_pMainFrame);
    ConsoleModal().store(1);
    dialog.DoModal();
    ConsoleModal().store(0);
    if (directShow && record) {
        (void)m_pCaptureObject->ApplyBrightness(record->m_Word3);
    }
}
