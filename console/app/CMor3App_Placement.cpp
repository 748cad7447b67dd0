// The setup dialogs of placement: each files and saves its own site and answers its number.

#include "console/app/PlacementDialogs.h"

#include "console/app/CMor3App.h"
#include "console/dialogs/maps/CMapLinkDlg.h"
#include "console/dialogs/recorders/CRecorderSetupDlg.h"
#include "console/dialogs/sites/CAlarmSiteSetupDlg.h"
#include "console/dialogs/sites/CAuxSiteSetupDlg.h"
#include "console/dialogs/sites/CDomeSetupDlg.h"
#include "console/dialogs/sites/CFixedCameraSetupDlg.h"
#include "console/dialogs/sites/CMuxSetupDlg.h"
#include "console/dialogs/sites/CPresetIconDlg.h"
#include "console/dialogs/sites/CReceiverSetupDlg.h"
#include "console/dialogs/sites/CameraNumbers.h"
#include "console/dialogs/univmux/CUnivMuxSheet.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CSite.h"
#include "console/site/CUnivMux.h"
#include "console/site/CVorn.h"

#include <algorithm>

namespace {

// Runs the modal dialog of one placement step and turns what the operator left in it into an
// answer. RunPlacementDialog picks the dialog by the step, fills it from the request, waits for it
// to close and reads the result back from the same object. For the steps that choose a number, a
// negative one means none: StartNumber hands out -1, and the checks after the dialog refuse it.
// Depending on the step the answer carries a number, a name or a newly built site.
constexpr uint16_t kDisplayMonitorIcon = 102;

// A new dialog starts with no number chosen, an edit with the site's.
int StartNumber(const CLocatorDoc::PlacementRequest& request) {
    return request.site != nullptr ? request.site->m_Word2 : -1;
}

// Writes to the answer only after both checks, so a cancelled dialog leaves it as it was. The sign
// must be tested before the cast: -1 would become 65535 and pass for a real number.
bool Confirmed(int result, int number, CLocatorDoc::PlacementAnswer& answer) {
    if (result != IDOK || number < 0) {
        return false;
    }
    answer.name.clear();
    answer.number = static_cast<uint16_t>(number);
    return true;
}

// A dome or receiver dialog the operator left for the dome's presets (or areas): once it is
// saved, the dome is called up with the dialog's text.
bool ConfirmedWithCallUp(CMor3App& app, int result, int number, const std::string& text,
                         CLocatorDoc::PlacementAnswer& answer) {
    if (!Confirmed(result, number, answer)) {
        return false;
    }
    // The answer is already filled at this point, so an empty text or a missing document skips
    // only the call-up and the placement still counts.
    if (!text.empty() && app.Document()) {
        app.Document()->CallUpDome(number, 0, 0, text);
    }
    return true;
}

constexpr uint16_t kVcrIcon = 80;
// Where a dome's status pages show, in the frame.
constexpr CPoint kStatusVideoCorner{0, 40};

// The camera (or VCR) and preset of a preset icon; "go to preset" first calls the dome to it.
bool RunPresetIconDialog(CMor3App& app, CWnd* parent, const CLocatorDoc::PlacementRequest& request,
                         CLocatorDoc::PlacementAnswer& answer) {
    CPresetIconDlg dlg(app, parent);
    dlg.m_bNewIcon = request.placing ? 1 : 0;
    // Icon code 80 puts the dialog in VCR mode, which also rules out the call to a preset after it
    // closes.
    dlg.m_bVcrMode = request.code == kVcrIcon ? 1 : 0;
    dlg.m_pIcon = request.site;
    dlg.m_nCamera = StartNumber(request);
    if (dlg.DoModal() != IDOK || dlg.m_nCamera < 0) {
        return false;
    }
    if (dlg.m_bGotoPreset && !dlg.m_bVcrMode) {
        CLocatorDoc* doc = app.Document();
        // The camera is looked up by the number left in the dialog, which the operator may have
        // changed from that of the icon being edited. If there is no such camera, the whole dialog
        // counts as not confirmed and the answer stays untouched.
        const CSite* camera = CameraAt(doc, dlg.m_nCamera);
        if (camera == nullptr) {
            return false;
        }
        doc->CallUpDome(dlg.m_nCamera, 1, dlg.m_nPreset, camera->m_String3);
    }
    answer.name.clear();
    answer.number = static_cast<uint16_t>(dlg.m_nCamera);
    // A VCR icon has no preset.
    answer.kindWord = static_cast<uint16_t>(std::max(dlg.m_nPreset, 0));
    return true;
}

} // namespace

// Gives the dialog two callbacks for the video window, so it needs no access to the application
// itself. Both hold the application by reference, so it must outlive the dialog. They have to be
// set before DoModal, because the dialog can use them only while it runs.
void ConnectDomeStatusVideo(CMor3App& app, CDomeSetupDlg& dialog) {
    dialog.m_showLiveVideo = [&app](const std::string& caption) {
        app.SetVideoCaption(caption);
        app.MoveVideoWindowTo(kStatusVideoCorner);
    };
    dialog.m_hideLiveVideo = [&app] { app.HideVideoWindow(); };
}

// True means the answer is ready to use; on each false return it is still as the caller passed it.
// A step fills only the fields it has a value for, so the caller must not read the others as
// results of the dialog.
bool RunPlacementDialog(CMor3App& app, CWnd* parent, CLocatorDoc::PlacementStep step,
                        const CLocatorDoc::PlacementRequest& request,
                        CLocatorDoc::PlacementAnswer& answer) {
    using Step = CLocatorDoc::PlacementStep;
    switch (step) {
    case Step::FixedCamera: {
        CFixedCameraSetupDlg dlg(app, parent);
        // The chooser receives a pointer to the dialog that stores it, so both have the same
        // lifetime and the pointer holds for the whole modal run.
        dlg.m_chooseRecorderInput = MakeRecorderInputChooser(app, &dlg);
        dlg.m_bNew = request.placing ? 1 : 0;
        dlg.m_pPlacePoint = request.point;
        dlg.m_nKind = request.code;
        dlg.m_strMapName = request.mapName;
        dlg.m_nCamera = StartNumber(request);
        const int result = static_cast<int>(dlg.DoModal());
        return Confirmed(result, dlg.m_nCamera, answer);
    }
    case Step::Dome: {
        CDomeSetupDlg dlg(app, parent);
        dlg.m_chooseRecorderInput = MakeRecorderInputChooser(app, &dlg);
        ConnectDomeStatusVideo(app, dlg);
        dlg.m_bNewSite = request.placing ? 1 : 0;
        dlg.m_pLocation = request.point;
        dlg.m_strMapName = request.mapName;
        dlg.m_nSiteNumber = StartNumber(request);
        const int result = static_cast<int>(dlg.DoModal());
        // The pending text is read after DoModal returns; if it is empty, the site is confirmed
        // without calling up the dome.
        return ConfirmedWithCallUp(app, result, dlg.m_nSiteNumber, dlg.m_strPending, answer);
    }
    case Step::AlarmContact: {
        CAlarmSiteSetupDlg dlg(app, parent);
        dlg.m_bNewSite = request.placing ? 1 : 0;
        dlg.m_pLocation = request.point;
        dlg.m_wIconCode = request.code;
        dlg.m_strMapName = request.mapName;
        dlg.m_nAlarm = StartNumber(request);
        const int result = static_cast<int>(dlg.DoModal());
        return Confirmed(result, dlg.m_nAlarm, answer);
    }
    case Step::AuxSite: {
        CAuxSiteSetupDlg dlg(app, parent);
        dlg.m_bNew = request.placing ? 1 : 0;
        dlg.m_pPlacePoint = request.point;
        dlg.m_nKind = request.code;
        dlg.m_strMapName = request.mapName;
        dlg.m_nSite = StartNumber(request);
        const int result = static_cast<int>(dlg.DoModal());
        return Confirmed(result, dlg.m_nSite, answer);
    }
    case Step::Multiplexer: {
        CMuxSetupDlg dlg(app, parent);
        dlg.m_bMultiplexer = request.code == CMonitorSite::kMultiplexerIconCode ? 1 : 0;
        if (dlg.DoModal() != IDOK || dlg.m_nNumber < 0) {
            return false;
        }
        answer.name.clear();
        // The dialog counts from 0 and the answer from 1, so choosing 0 gives number 1.
        answer.number = static_cast<uint16_t>(dlg.m_nNumber + 1);
        // The second number goes into the answer only for the multiplexer icon and only if one was
        // chosen; otherwise the caller's kindWord stays.
        if (request.code == CMonitorSite::kMultiplexerIconCode && dlg.m_nSecond >= 0) {
            answer.kindWord = static_cast<uint16_t>(dlg.m_nSecond);
        }
        // The console's own display: the commands for its monitor go to this number.
        if (request.code == kDisplayMonitorIcon) {
            // Takes the dialog's own number, not the raised one: a choice of 3 passes 3 here while
            // the answer holds 4.
            app.SetCommandTemplatesAddress(dlg.m_nNumber);
        }
        return true;
    }
    case Step::MapLink: {
        CMapLinkDlg dlg(app, parent);
        dlg.m_pLinkSite = request.site;
        // OK with an empty map name counts as a cancel, so a link without a target is not
        // answered.
        if (dlg.DoModal() != IDOK || dlg.m_strMapName.empty()) {
            return false;
        }
        answer.name = dlg.m_strMapName;
        answer.secondText = dlg.m_strMapName;
        return true;
    }
    case Step::UniversalMux: {
        const auto* edited = dynamic_cast<const CUnivMux*>(request.site);
        // An edit needs a site that really is a CUnivMux; a null site or one of another type ends
        // here, before the wizard opens. When placing, a null site is normal.
        if (app.SiteDocument() == nullptr || (!request.placing && edited == nullptr)) {
            return false;
        }
        // The wizard has no parent window.
        static_cast<void>(parent);
        // The edited multiplexer is passed as const and the result is a separate object, so an
        // edit too comes back as a new site.
        std::unique_ptr<CUnivMux> mux = RunUnivMuxSheet(*app.SiteDocument(), edited);
        if (!mux) {
            return false;
        }
        // Ownership leaves the unique_ptr here: the answer holds a plain pointer, and whoever
        // takes the answer must take over the object or delete it.
        answer.newSite = mux.release();
        return true;
    }
    case Step::Receiver: {
        CReceiverSetupDlg dlg(app, parent);
        dlg.m_chooseRecorderInput = MakeRecorderInputChooser(app, &dlg);
        dlg.m_strPrompt = "Select P/T/Z Site #";
        dlg.m_strMapName = request.mapName;
        dlg.m_nMode =
            request.placing ? CReceiverSetupDlg::PlaceReceiver : CReceiverSetupDlg::EditReceiver;
        dlg.m_pLocation = request.point;
        // An existing site keeps its own kind; the code of the request counts only when there is
        // no site.
        dlg.m_nReceiverKind = request.site ? request.site->m_Word1 : request.code;
        dlg.m_nSiteNumber = StartNumber(request);
        const int result = static_cast<int>(dlg.DoModal());
        return ConfirmedWithCallUp(app, result, dlg.m_nSiteNumber, dlg.m_strPresetRequest, answer);
    }
    case Step::PresetIcon:
        return RunPresetIconDialog(app, parent, request, answer);
    case Step::Recorder: {
        // Placing adds a row for the new recorder; editing marks the recorder of the icon.
        CLocatorDoc* doc = app.Document();
        if (doc == nullptr) {
            return false;
        }
        // The cast gives null for a missing site or one that is not a CVorn, so the dialog must
        // accept an absent recorder.
        CRecorderSetupDlg dlg(
            app, doc, dynamic_cast<CVorn*>(request.site), request.point.x, request.point.y,
            request.placing ? CRecorderSetupDlg::PlaceRecorder : CRecorderSetupDlg::EditRecorders,
            request.mapName, parent);
        if (dlg.DoModal() != IDOK) {
            return false;
        }
        // Only the name is set, and it is the same for every recorder; the number in the answer is
        // left alone.
        answer.name = "Vorn";
        return true;
    }
    // A step without a dialog here is refused and changes nothing.
    default:
        return false;
    }
}
