#pragma once
// "P/T/Z Receiver Setup" (template 2514): places or edits the pan/tilt/zoom receivers of the
// camera numbers: description and monitor title, the receiver's settings (type, invert,
// cycle, auto start, lamp voltage, the three polarities) and the recorder input. Every save
// writes the .2nd file at once. From here the operator also reaches the receiver's auxiliary
// buttons and its presets. OK stays disabled until a camera number is chosen; a receiver
// edited from another map keeps that map's name.

#include "console/dialogs/sites/CSiteSetupDlg.h"
#include "console/dialogs/sites/RecorderInputSeam.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/dialogs/sites/SiteTitleEdits.h"
#include "platform/afx/Geometry.h"

#include <string>

class CPTZCmraSite;

class CReceiverSetupDlg : public CSiteSetupDlg {
public:
    static constexpr UINT IDD = 2514;
    enum : UINT {
        IDC_SITE = 295,
        IDC_PROMPT = 1121,
        IDC_DESCRIPTION = 1503,
        IDC_TITLE = 1504,
        IDC_SYNC_TITLE = 1581,
        IDC_TYPE = 291,
        IDC_INVERT = 299,
        IDC_CYCLE = 293,
        IDC_AUTO_START = 292,
        IDC_LAMP_VOLTAGE = 2529,
        IDC_ZOOM_PLUS = 2507,
        IDC_ZOOM_MINUS = 197,
        IDC_FOCUS_PLUS = 2510,
        IDC_FOCUS_MINUS = 2531,
        IDC_IRIS_PLUS = 2512,
        IDC_IRIS_MINUS = 2533,
        IDC_PRESETS = 335,
        IDC_AUXILIARY = 1529,
        IDC_RECORDER = 1026,
        IDC_TITLE_LABEL = 1123,
        IDC_DESCRIPTION_LABEL = 1126,
        IDC_TYPE_LABEL = 297,
        IDC_INVERT_LABEL = 289,
        IDC_CYCLE_LABEL = 288,
        IDC_AUTO_START_LABEL = 287,
        IDC_LAMP_VOLTAGE_LABEL = 285,
        IDC_ZOOM_GROUP = 1099,
        IDC_FOCUS_GROUP = 1100,
        IDC_IRIS_GROUP = 1101,
        IDC_SETTINGS_GROUP = 1102,
    };

    static const DialogTemplate& Template();

    explicit CReceiverSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectSite();
    bool UpdateOkButton();
    void OnPresets();
    void OnAuxiliaryButtons();
    void OnRecorderInput();
    // Files the receiver of the dialog under camera `number` and saves the .2nd file; false,
    // nothing changed, when no number is chosen (-1) or it is out of range.
    bool SaveReceiver(int number);

    // Set by the opener.
    enum Mode : int { EditReceiver = 0, PlaceReceiver = 1 };
    int m_nMode = EditReceiver; // PlaceReceiver until the new receiver's first save
    CPoint m_pLocation;
    int m_nReceiverKind = 0;
    std::string m_strMapName;
    int m_nSiteNumber = -1;
    std::string m_strPrompt = "Select P/T/Z Site #";
    // The recorder setup dialog; without it the recorder button does nothing.
    RecorderInputChooser m_chooseRecorderInput;
    // Out: "Site # n  description" when the operator left for the receiver's presets.
    std::string m_strPresetRequest;

    // The working copy of the camera's recorder link, stored with the receiver.
    site_dialog::RecorderLink m_Recorder;

private:
    CPTZCmraSite* FindReceiver(int number) const;
    void EnableSettings(bool enable);
    void LoadSite(int number);
    void StoreSite(CPTZCmraSite& site, int number, bool isNew);

    SiteTitleEdits m_titles;
};
