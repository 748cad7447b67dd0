#pragma once
// The site's recorders in a grid (template 1720, "Vorn Setup"): their address, name and map
// are edited and saved (mode 0 editing a recorder icon, which is marked; mode 1 placing a new
// one, which gets an extra row), or a camera's recorder and recorder input are chosen (mode 2,
// for the camera setup dialogs).

#include "console/dialogs/recorders/CRecorderGrid.h"
#include "console/dialogs/sites/RecorderInputSeam.h"
#include "platform/afx/Dialog.h"

#include <optional>
#include <string>

class CLocatorDoc;
class ConsoleServices;
class CVorn;

class CRecorderSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 1720;
    enum : UINT {
        IDC_GRID = 1032,
        IDC_NOTE = 1033,
        IDC_INPUT = 1035,
        IDC_INPUT_LABEL = 1036,
    };
    enum Mode : int { EditRecorders = 0, PlaceRecorder = 1, ChooseCameraInput = 2 };
    static const DialogTemplate& Template();

    CRecorderSetupDlg(ConsoleServices& services, CLocatorDoc* doc, CVorn* marked, int x, int y,
                      int mode, const std::string& currentMapName, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // A click on the dialog's background moves the focus on to the next control.
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    // The input list for recorder R: "None", 1 ... VornInputs, an input that feeds a camera
    // as "%u (Cmra %u)"; the camera's own input is selected.
    void ShowRecorderInputs(CVorn* recorder);
    // Writes the grid's rows into the recorders (a new row makes a recorder on the current
    // map) and saves the iconic file.
    void SaveRecorders();
    // The lowest recorder number no recorder has.
    static int NextFreeRecorderNumber(const CLocatorDoc& doc);

    // Mode 2, set by the opener: the camera, its recorder, number and input (-1: none).
    int m_nCamera = -1;
    CVorn* m_pCameraRecorder = nullptr;
    int m_nRecorderNumber = -1;
    int m_nInput = -1;
    // Mode 2 results on IDOK (m_nInput above too).
    CVorn* m_pChosenRecorder = nullptr;
    int m_nChosenNumber = -1;

    CRecorderGrid m_Grid;
    int m_nRows = 0;
    int m_nInputs = 16;
    CVorn* m_pSelectedRecorder = nullptr;

private:
    void FillGrid();
    LRESULT OnRecorderRowChosen(WPARAM wParam, LPARAM lParam);
    void OnSelchangeInput();
    CVorn* RecorderOfKey(const std::string& key) const;
    // Whether input `input` of the listed recorder feeds the camera of this dialog.
    bool FeedsOwnCamera(int input) const;

    ConsoleServices& m_services;
    CLocatorDoc* m_pDoc;
    CVorn* m_pMarked;
    CPoint m_ptLocation;
    int m_nMode;
    std::string m_strCurrentMap;
};

// The recorder dialog in mode 2 as the camera, dome and receiver dialogs ask for it.
RecorderInputChooser MakeRecorderInputChooser(ConsoleServices& services, CWnd* parent);
