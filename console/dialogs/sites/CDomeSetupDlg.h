#pragma once
// "HelixDome Setup" (template 1411): places or edits a HelixDome's record (number, site and
// monitor titles, recorder input) and programs the dome over the serial link (setup options,
// speed and zoom, preset auto return, line lock, status pages, clearing). Every programming
// step is paced by DomeCommandPacer with the console running; the buttons stay disabled while
// a sequence runs.

#include "console/dialogs/sites/CSiteSetupDlg.h"
#include "console/dialogs/sites/DomeCommandPacer.h"
#include "console/dialogs/sites/RecorderInputSeam.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/dialogs/sites/SiteTitleEdits.h"
#include "platform/afx/Geometry.h"

#include <functional>
#include <string>
#include <vector>

class CLocatorDoc;
class CPTZCmraSite;
class CVorn;
class ConsoleServices;

class CDomeSetupDlg : public CSiteSetupDlg {
public:
    static constexpr UINT IDD = 1411;
    enum : UINT {
        IDC_SITE = 295,
        IDC_SITE_LABEL = 1121,
        IDC_SYNC_TITLES = 1650,
        IDC_SITE_TITLE_LABEL = 1126,
        IDC_SITE_TITLE = 1503,
        IDC_MONITOR_TITLE_LABEL = 1123,
        IDC_MONITOR_TITLE = 1504,
        IDC_SETUP_GROUP = 1631,
        IDC_AUTO_IRIS = 1623,
        IDC_INVERT = 1620,
        IDC_PROP_SPEED = 1619,
        IDC_QUICK_SPIN = 1617,
        IDC_SITE_DISPLAY = 1616,
        IDC_WHITE_BALANCE = 1618,
        IDC_SPEED_LABEL = 1644,
        IDC_SPEED = 1122,
        IDC_ZOOM_LABEL = 1647,
        IDC_ZOOM = 1645,
        IDC_RETURN_GROUP = 1651,
        IDC_PRESET_RETURN = 1659,
        IDC_RETURN_SPIN = 1657,
        IDC_RETURN_SPIN_LABEL = 1632,
        IDC_TOUR_HOME = 1621,
        IDC_RETURN_START = 1660,
        IDC_SYNC_GROUP = 1655,
        IDC_LINE_LOCK = 1658,
        IDC_SYNC_SPIN = 1015,
        IDC_SYNC_SPIN_LABEL = 1654,
        IDC_SYNC_START = 111,
        IDC_DOWNLOAD_GROUP = 1630,
        IDC_SHOW_STATUS = 1615,
        IDC_NEXT_PAGE = 140,
        IDC_PREV_PAGE = 133,
        IDC_DOWNLOAD = 1606,
        IDC_HIDE_STATUS = 1649,
        IDC_CLEAR_SETUP = 1628,
        IDC_PRESETS = 290,
        IDC_CLEAR_PRESETS = 1627,
        IDC_AREAS = 1625,
        IDC_CLEAR_TITLES = 1626,
        IDC_AUXILIARY = 1624,
        IDC_RECORDER = 1034,
    };
    static constexpr UINT_PTR kPaceTimer = 1411;

    static const DialogTemplate& Template();

    explicit CDomeSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;

    void OnSelectSite();
    void OnDownload();
    void ShowDomeStatus(int mode);
    void OnNextPage();
    void OnPrevPage();
    void OnHideStatus();
    void OnDeltaposSpin(NMHDR* pNMHDR, LRESULT* pResult);
    void OnReturnStart();
    void OnPresetReturn();
    void OnTourHome();
    void OnSyncStart();
    void OnLineLock();
    void OnClearPresets();
    void OnClearTitles();
    void OnClearSetup();
    void OnPresets();
    void OnAreas();
    void OnAuxiliary();
    void OnRecorderInput();

    // The preset words after "Clr. Presets" and "Clr. Titles" (area title flags in the
    // thousands of words 0 to 15, preset data below).
    static void ClearPresetWords(std::vector<uint16_t>& words);
    static void ClearTitleWords(std::vector<uint16_t>& words);

    // Set by the opener.
    int m_bNewSite = 0;
    CPoint m_pLocation;
    std::string m_strMapName;
    int m_nSiteNumber = -1;
    // Out: "Preset, Helix # n  title" or "Area, Helix # n  title" for the dome call-up.
    std::string m_strPending;

    // The capture window's live video for the status pages (caption "Status", or empty), and
    // hiding it again; the recorder setup dialog.
    std::function<void(const std::string& caption)> m_showLiveVideo;
    std::function<void()> m_hideLiveVideo;
    RecorderInputChooser m_chooseRecorderInput;

    // The working copy of the camera's recorder link (m_pRecorder, m_nRecorder,
    // m_nRecorderInput), stored with the camera.
    site_dialog::RecorderLink m_Recorder;

private:
    using Steps = std::vector<DomeCommandPacer::Step>;
    static DomeCommandPacer::Step Send(const char* parameter, bool wait = true);
    CPTZCmraSite* FindDome(int number) const;
    void EnableSetupControls(int mode);
    void SetRunning(bool running);
    void LoadDomeSite(int number);
    void FillDomeSite(CPTZCmraSite& dome, int number, bool isNew);
    void SaveReceiverSetup(int number);
    void SaveDataFile();
    void LeaveVideo();
    Steps Leaving();
    void Leave(const char* request);
    // Clears a menu of the dome; `rule` (none for the setup) clears the record's words too.
    void ClearDome(const char* menu, void (*rule)(std::vector<uint16_t>&));

    SiteTitleEdits m_titles;
    DomeCommandPacer m_pacer;
    std::vector<UINT> m_enabledBeforeRun; // what a running sequence disabled
};
