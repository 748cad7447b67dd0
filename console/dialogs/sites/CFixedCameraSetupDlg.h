#pragma once
// Places or edits a fixed camera (template 1147): its number, description, the title the
// switcher shows (at most 13 characters the monitors can show, made from the description
// while 1581 is checked) and the recorder input that records it. It saves the .2nd file.

#include "console/dialogs/sites/CSiteSetupDlg.h"
#include "console/dialogs/sites/RecorderInputSeam.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/dialogs/sites/SiteTitleEdits.h"
#include "platform/afx/Geometry.h"

#include <string>

class CFixedCmraSite;
class CVorn;

class CFixedCameraSetupDlg : public CSiteSetupDlg {
public:
    static constexpr UINT IDD = 1147;
    enum : UINT {
        IDC_CAMERA = 295,
        IDC_DESCRIPTION = 1503,
        IDC_TITLE = 1504,
        IDC_AUTO_TITLE = 1581,
        IDC_RECORDER_INPUT = 1025,
        IDC_TITLE_LABEL = 1123,
        IDC_DESCRIPTION_LABEL = 1126,
    };

    static const DialogTemplate& Template();

    explicit CFixedCameraSetupDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeCamera();
    void OnRecorderInput();

    // Set by the opener.
    int m_bNew = 0;
    CPoint m_pPlacePoint;
    int m_nKind = 0;
    std::string m_strMapName;
    int m_nCamera = -1; // on IDOK: the number of the placed camera
    // The recorder setup dialog; without it the input button does nothing.
    RecorderInputChooser m_chooseRecorderInput;

    // The working copy of the camera's recorder link (m_pRecorder, m_nRecorder,
    // m_nRecorderInput), stored with the camera.
    site_dialog::RecorderLink m_Recorder;

private:
    CFixedCmraSite* FindCamera(int number) const;
    void EnableControls(bool enable);
    void ShowCamera(int number);
    void FillCamera(CFixedCmraSite& camera, int number, bool isNew);
    void SaveCamera(int number);

    SiteTitleEdits m_titles;
};
