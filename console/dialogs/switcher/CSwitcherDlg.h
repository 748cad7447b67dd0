#pragma once
// Programs the matrix switcher's monitors chosen on the monitor tool bar (template 2520), in
// four screens: 1 where the camera title, the camera number and the time and date show on the
// monitor (with a preview), 2 each camera's number and arming, 3 the four sequence tours of up
// to 64 steps, 4 the camera titles. Each screen is saved into the document's CSwitcher
// records (m_Switchers, by 0-based monitor index) and the site-map file; one monitor's data
// can be handed to the serial thread for a download.
//
// The dialog keeps its own record of a change: looking changes nothing, and the document's
// modified mark stays what the document's own changes and saves made it.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <array>
#include <string>
#include <vector>

class CLocatorDoc;
class CSwitcher;
class ConsoleServices;
class SwitcherDownloadRequest;

class CSwitcherDlg : public CDialog {
public:
    static constexpr UINT IDD = 2520;
    enum : UINT {
        IDC_SCREEN1 = 2547,
        IDC_SCREEN2 = 2548,
        IDC_SCREEN3 = 252,
        IDC_SCREEN4 = 249,
        IDC_HEADING = 234,
        IDC_SAVE = 2542,
        IDC_DOWNLOAD = 1606,
        // screen 1
        IDC_TITLE_ROW = 232,
        IDC_TIME_ROW = 233,
        IDC_NUMBER_SIDE = 238,
        IDC_OPTION = 2537,
        IDC_PREVIEW_TITLE = 1044,
        IDC_PREVIEW_NUMBER = 1045,
        IDC_PREVIEW_TIME = 1046,
        // screen 2
        IDC_ARMING = 2543,
        IDC_SELECT_ALL = 256,
        IDC_NUMBER = 2545,
        IDC_STATE = 2546,
        IDC_MODE = 1117,
        IDC_CLEAR = 1580,
        // screen 3
        IDC_TOUR = 255,
        IDC_SITES = 257,
        IDC_STEPS = 260,
        IDC_ADD = 264,
        IDC_INSERT = 265,
        IDC_DELETE = 266,
        IDC_DELETE_ALL = 263,
        IDC_SERIES = 270,
        IDC_SERIES_LABEL = 3190, // our own: shown with the series type
        // screen 4
        IDC_TITLES = 1115,
        IDC_TITLE = 2544,
    };
    static constexpr UINT kDownloadBitmap = 1606;
    static constexpr UINT_PTR kHintTimer = 1;
    static constexpr UINT_PTR kDownloadTimer = 2;
    static constexpr int kMonitors = 64;
    static constexpr int kSteps = 64;
    static constexpr int kTitleLength = 13;
    enum Screen : int { NoScreen = 0, MonitorScreen, ArmingScreen, TourScreen, TitleScreen };

    static const DialogTemplate& Template();

    // `download` may be null: the download button then stays disabled.
    CSwitcherDlg(ConsoleServices& services, SwitcherDownloadRequest* download,
                 CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;

    // Set by the frame before the modal run.
    int m_nMonitor = -1;                      // the one monitor (0-based), -1 for several
    std::array<int, kMonitors> m_bMonitors{}; // 1 for each monitor programmed
    std::string m_strHeading;                 // the text of control 234

    int Screen() const { return m_nScreen; }
    // What is drawn in the dialog now (a hint or a refusal of a title character), if anything.
    const std::string& Hint() const { return m_strHint; }
    bool Changed() const { return m_bChanged; }

private:
    // Screens (CSwitcherDlg.cpp).
    void OnScreen1() { ChangeScreen(MonitorScreen); }
    void OnScreen2() { ChangeScreen(ArmingScreen); }
    void OnScreen3() { ChangeScreen(TourScreen); }
    void OnScreen4() { ChangeScreen(TitleScreen); }
    void ChangeScreen(int screen);
    void ShowScreen(int screen);
    void OnSave();
    // Saves the current screen; `ask` puts the Yes/No question first. False when nothing was
    // saved.
    bool Save(bool ask);
    bool SaveMonitorScreen(CLocatorDoc& doc);
    bool SaveArmingScreen(CLocatorDoc& doc);
    bool SaveTourScreen(CLocatorDoc& doc);
    bool SaveTitleScreen(CLocatorDoc& doc);
    // The record of monitor `monitor`, made from the screen 1 controls when there is none.
    CSwitcher& RecordOf(CLocatorDoc& doc, int monitor, bool fromMonitorScreen);
    CSwitcher* FindRecord(int monitor) const;
    std::vector<int> MonitorsProgrammed() const;
    void OnDownload();
    // The download's end seen, or the dialog closing while it runs on.
    void StopWatchingDownload();
    void Close(int result);
    void SetHint(const std::string& text, COLORREF color, bool brief);
    void MarkChanged();

    // Screen 1 (CSwitcherDlg_Monitor.cpp).
    void LoadMonitorScreen();
    void OnTitleRow();
    void OnTimeRow();
    void OnMonitorSetting();
    void PlacePreview();

    // Screen 2 and the camera lists (CSwitcherDlg_Cameras.cpp).
    void FillCameraLists();
    void LoadArmingScreen();
    std::string ArmingLine(int camera, const std::string& entry) const;
    std::string SiteLine(int camera) const;
    void OnArmingValue();
    void OnSelectAll();
    void OnClearSelection();
    void OnTitleSelected();
    void OnTitleTyped();
    // OK with the focus in the title edit: the title goes to the selected camera.
    void ApplyTitle();

    // Screen 3 (CSwitcherDlg_Tours.cpp).
    void OnTourChosen();
    void LoadTour();
    void ShowSteps();
    int FilledSteps() const;
    void OnSiteSelected();
    void EnableStepButtons();
    void OnAddStep();
    void OnInsertStep();
    void OnDeleteStep();
    void OnDeleteAllSteps();

    ConsoleServices& m_services;
    SwitcherDownloadRequest* m_pDownload;
    int m_nScreen = NoScreen;
    int m_nTour = -1;     // 0-3, -1 none chosen
    int m_nSiteRow = -1;  // the site line chosen in 257
    int m_nTitleRow = -1; // the camera chosen in 1115
    int m_nCameras = 0;
    bool m_bChanged = false;
    bool m_bClosing = false;
    bool m_bLoading = false;
    bool m_bWatchingDownload = false;
    int m_nDownloadPolls = 0;          // polls since the download was asked for
    std::vector<std::string> m_titles; // shown title of each camera
    std::vector<bool> m_hasSite;
    std::vector<bool> m_titleEdited;  // typed here, to be saved
    std::vector<std::string> m_steps; // each step's camera number; empty for none
    std::string m_strHint;
    COLORREF m_hintColor = 0;
    CFont m_previewFont;
    CFont m_listFont;
};
