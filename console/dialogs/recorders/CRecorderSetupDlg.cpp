/*
 * Shows the document's recorders in a grid, one row each, and depending on the mode edits them or
 * picks one of them together with one of its inputs. OnInitDialog prepares the grid and FillGrid
 * writes the rows, each with a key text that holds the recorder's index in m_Recorders;
 * RecorderOfKey turns such a key back into the recorder. When a row is chosen, the input list is
 * reloaded for that recorder, and m_nInput follows the list. OnOK then either saves the rows
 * through SaveRecorders or leaves the choice in the result members. The opener has to set the mode
 * 2 fields before DoModal, because OnInitDialog reads them.
 */
#include "console/dialogs/recorders/CRecorderSetupDlg.h"

#include "console/dialogs/recorders/RecorderTexts.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CSiteList.h"
#include "console/site/CVorn.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <set>

namespace {

constexpr uint8_t kRecorderTag = 2;
// A marked row beyond this one makes FillGrid scroll the grid.
constexpr int kMarkedRowsShown = 7;
constexpr int kRowsAboveMarked = 4;
constexpr COLORREF kMarkedInterior = RGB(255, 0, 0);
constexpr COLORREF kMarkedText = RGB(255, 255, 255);

} // namespace

const DialogTemplate& CRecorderSetupDlg::Template() {
    // The note and the input controls start hidden, and OnInitDialog shows those its mode needs.
    // The combo has no CBS_SORT style, because a position in its list has to equal the input
    // number.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Vorn Setup",
        .cx = 300,
        .cy = 176,
        .controls = {
            GridControl(IDC_GRID, {6, 6, 288, 108}),
            Static(IDC_NOTE, "Note: Click on the grey first column cell to select Vidmora.",
                   {6, 118, 288, 9})
                .Hidden(),
            Static(IDC_INPUT_LABEL, "Vorn Input Number", {6, 134, 70, 9}).Hidden(),
            Combo(IDC_INPUT, {80, 132, 70, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
                .Hidden(),
            PushButton(IDOK, "OK", {182, 154, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {242, 154, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CRecorderSetupDlg::CRecorderSetupDlg(ConsoleServices& services, CLocatorDoc* doc, CVorn* marked,
                                     int x, int y, int mode, const std::string& currentMapName,
                                     CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services), m_pDoc(doc), m_pMarked(marked),
      m_ptLocation(x, y), m_nMode(mode), m_strCurrentMap(currentMapName) {
    // The column headings are loaded by number in OnInitDialog, so the texts are registered before
    // the dialog opens.
    RegisterRecorderTexts();
    MapMessage(CRecorderGrid::WM_RECORDER_ROW_CHOSEN, &CRecorderSetupDlg::OnRecorderRowChosen);
    MapNotify(IDC_INPUT, CBN_SELCHANGE, &CRecorderSetupDlg::OnSelchangeInput);
}

BOOL CRecorderSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ConsoleSettings settings = m_services.Settings();
    m_nInputs = settings.Get(Profile::VornInputs);
    static_cast<void>(settings.Write(Profile::VornInputs, m_nInputs));

    const int recorders = m_pDoc ? static_cast<int>(m_pDoc->m_Recorders.size()) : 0;
    m_nRows = recorders + (m_nMode == PlaceRecorder ? 1 : 0);
    m_Grid.SubclassDlgItem(IDC_GRID, this);
    m_Grid.m_pOwner = this;
    m_Grid.m_nOwnerMode = m_nMode;
    m_Grid.m_nRowKind = CRecorderGrid::RowKind::Recorders;
    // With no rows the grid stays without columns and the note and input list stay hidden. OnOK
    // tests m_nRows for the same reason before it asks the grid for anything.
    if (m_nRows == 0) {
        return TRUE;
    }
    m_Grid.RegisterComboControl();
    m_Grid.SetDataRowCount(static_cast<ROWCOL>(m_nRows));
    m_Grid.SetColCount(CRecorderGrid::kColumns);
    CRect client;
    m_Grid.GetClientRect(&client);
    const int gridWidth = settings.Get(Profile::GridWidth);
    m_Grid.SetColWidth(0, 35);
    m_Grid.SetColWidth(1, 90);
    // The second column takes the width that is left, but at least 20: a client width of 430 and a
    // GridWidth of 4 give 430 - 4 - 201 = 225.
    m_Grid.SetColWidth(2, std::max(20, client.Width() - gridWidth - 201));
    m_Grid.SetColWidth(3, 80);
    // A width of 0 keeps this column out of the user's sight.
    m_Grid.SetColWidth(4, 0);
    for (ROWCOL col = 1; col <= CRecorderGrid::kColumns; ++col) {
        // The headings have consecutive string numbers, the first one belonging to column 1.
        m_Grid.SetValue(0, col, AfxLoadString(kRecorderHeadingText + col - 1));
    }

    if (m_nMode == EditRecorders) {
        SetDlgItemText(IDC_NOTE, "Selected Vorn is marked by the red IP address field.");
        GetDlgItem(IDC_NOTE)->ShowWindow(SW_SHOW);
    }
    if (m_nMode == ChooseCameraInput) {
        m_pSelectedRecorder = m_pCameraRecorder;
        std::string caption =
            mor::Format("Camera/Vorn Setup, Setting Camera %u", static_cast<unsigned>(m_nCamera));
        const CBaseCameraSite* live = m_pDoc->m_pLiveCamera;
        // The live camera counts only if the opener passed an input and the numbers match. Its own
        // recorder then takes precedence over the one the opener gave.
        if (m_nInput != -1 && live && live->m_Word2 == m_nCamera) {
            caption = mor::Format("Camera/Vorn Setup, Camera %u, %s",
                                  static_cast<unsigned>(m_nCamera), live->m_String2.c_str());
            if (live->m_pRecorder) {
                m_pSelectedRecorder = live->m_pRecorder;
            }
        }
        SetWindowText(caption);
        for (UINT id : {IDC_NOTE, IDC_INPUT_LABEL, IDC_INPUT}) {
            GetDlgItem(static_cast<int>(id))->ShowWindow(SW_SHOW);
        }
        // This call overwrites m_nInput with the input it finds, so it has to come after the test
        // of the opener's value above.
        ShowRecorderInputs(m_pSelectedRecorder);
    }
    FillGrid();
    return TRUE;
}

// Recorder i goes to row i + 1, as row 0 holds the headings. The key written is i itself, so the
// order of m_Recorders must not change while the rows are in use.
void CRecorderSetupDlg::FillGrid() {
    const CVorn* marked = m_nMode == ChooseCameraInput ? m_pSelectedRecorder : m_pMarked;
    const auto& recorders = m_pDoc->m_Recorders;
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        const CVorn* recorder = recorders[i];
        const auto row = static_cast<ROWCOL>(i + 1);
        m_Grid.SetRowTexts(row, recorder->m_String3, recorder->m_String4, recorder->m_String2,
                           std::to_string(i));
        if (recorder != marked || marked == nullptr) {
            continue;
        }
        GridCellStyle red = m_Grid.GetStyle(row, 1);
        red.interior = kMarkedInterior;
        red.textColor = kMarkedText;
        m_Grid.SetStyle(row, 1, red);
        // Row 7 needs no scrolling; row 10 makes row 6 the top row, which leaves four rows visible
        // above the marked one.
        if (row > kMarkedRowsShown) {
            m_Grid.SetTopRow(row - kRowsAboveMarked);
        }
        // Making the marked row current lets OnOK find a recorder even if the user never clicks a
        // row.
        if (m_nMode == ChooseCameraInput) {
            m_Grid.SetCurrentCell(row, 1);
        }
    }
    if (m_nMode == PlaceRecorder) {
        // The extra row has an empty key, for which RecorderOfKey returns null; SaveRecorders
        // takes that as the sign to make a new recorder.
        m_Grid.SetRowTexts(static_cast<ROWCOL>(m_nRows), "", "", m_strCurrentMap, "");
    }
}

// Only plain decimal digits are accepted, and they are checked first because std::stoul throws on
// text without a number. With three recorders "2" gives the last one, while "3" gives null.
CVorn* CRecorderSetupDlg::RecorderOfKey(const std::string& key) const {
    if (key.empty() || !m_pDoc ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return nullptr;
    }
    const unsigned long index = std::stoul(key);
    return index < m_pDoc->m_Recorders.size() ? m_pDoc->m_Recorders[index] : nullptr;
}

LRESULT CRecorderSetupDlg::OnRecorderRowChosen(WPARAM wParam, LPARAM) {
    // The message carries the recorder's index, not its grid row. An index without a recorder
    // leaves the selection and the input list as they were.
    if (CVorn* recorder = RecorderOfKey(std::to_string(wParam))) {
        m_pSelectedRecorder = recorder;
        ShowRecorderInputs(recorder);
    }
    return 0;
}

bool CRecorderSetupDlg::FeedsOwnCamera(int input) const {
    // Entry 0 of m_LinkedCameras is not an input, since position 0 of the list means "None".
    if (!m_pSelectedRecorder || input <= 0 ||
        input >= static_cast<int>(m_pSelectedRecorder->m_LinkedCameras.size())) {
        return false;
    }
    const CBaseCameraSite* camera = m_pSelectedRecorder->m_LinkedCameras[input];
    return camera && camera->m_Word2 == m_nCamera;
}

void CRecorderSetupDlg::ShowRecorderInputs(CVorn* recorder) {
    auto* list = GetDlgItem<CComboBox>(IDC_INPUT);
    if (!list) {
        return;
    }
    list->ResetContent();
    list->AddString("None");
    for (int input = 1; input <= m_nInputs; ++input) {
        list->AddString(std::to_string(input));
    }
    int own = 0;
    if (recorder) {
        const auto& linked = recorder->m_LinkedCameras;
        // Entries beyond the configured number of inputs are left out: 20 linked entries with
        // m_nInputs at 16 are read from 1 to 16.
        for (int input = 1; input < static_cast<int>(linked.size()) && input <= m_nInputs;
             ++input) {
            const CBaseCameraSite* camera = linked[input];
            if (!camera) {
                continue;
            }
            // The entry is replaced at the same position, so that position and input number stay
            // equal. Input 3 feeding camera 12 then reads "3 (Cmra 12)".
            list->DeleteString(static_cast<UINT>(input));
            list->InsertString(input, mor::Format("%u (Cmra %u)", static_cast<unsigned>(input),
                                                  static_cast<unsigned>(camera->m_Word2)));
            if (camera->m_Word2 == m_nCamera) {
                own = input;
            }
        }
    }
    // If no input of this recorder feeds the camera, "None" is selected and m_nInput drops to 0.
    // If several do, the last one wins.
    list->SetCurSel(own);
    m_nInput = own;
}

void CRecorderSetupDlg::OnSelchangeInput() {
    auto* list = GetDlgItem<CComboBox>(IDC_INPUT);
    const int chosen = list->GetCurSel();
    // An input that feeds another camera is taken.
    if (chosen < 0 || (list->GetLBText(chosen).size() > 4 && !FeedsOwnCamera(chosen))) {
        list->SetCurSel(std::max(m_nInput, 0));
    } else {
        m_nInput = chosen;
    }
    NextDlgCtrl();
}

void CRecorderSetupDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    NextDlgCtrl();
    CDialog::OnLButtonDown(nFlags, point);
}

void CRecorderSetupDlg::OnOK() {
    // Text still being edited has to reach the grid before the cells are checked and read.
    if (m_nRows > 0 && !m_Grid.StoreCurrentCell()) {
        return;
    }
    for (ROWCOL row = 1; row <= static_cast<ROWCOL>(m_nRows); ++row) {
        for (ROWCOL col = 1; col <= 3; ++col) {
            // The first refused cell becomes current and the dialog stays open, so nothing is
            // saved from a partly valid grid.
            if (const char* refusal = m_Grid.CellRefusal(row, col)) {
                AfxMessageBox(refusal);
                m_Grid.SetCurrentCell(row, col);
                return;
            }
        }
    }
    if (m_nMode != ChooseCameraInput) {
        // An unchanged grid closes with IDOK without saving, so in mode 1 no recorder is made.
        // Answering no returns to the dialog with the edits kept.
        if (m_Grid.m_bModified) {
            if (AfxMessageBox("Save Vorn site?", MB_YESNO) != IDYES) {
                return;
            }
            SaveRecorders();
        }
        EndDialog(IDOK);
        return;
    }
    ROWCOL row = 0;
    ROWCOL col = 0;
    // The recorder is taken from the grid's current cell, while the input was already kept in
    // m_nInput.
    CVorn* recorder = m_nRows > 0 && m_Grid.GetCurrentCell(row, col)
                          ? RecorderOfKey(m_Grid.GetValue(row, CRecorderGrid::kKeyColumn))
                          : nullptr;
    if (!recorder) {
        if (AfxMessageBox("No Vidmora selected. Do you want to close ?", MB_YESNO) == IDYES) {
            EndDialog(IDCANCEL);
        }
        return;
    }
    m_pChosenRecorder = recorder;
    m_nChosenNumber = recorder->m_Word2;
    EndDialog(IDOK);
}

// Gaps are filled first: numbers 0, 1 and 3 in use give 2, and a document without recorders gives
// 0.
int CRecorderSetupDlg::NextFreeRecorderNumber(const CLocatorDoc& doc) {
    std::set<int> taken;
    for (const CVorn* recorder : doc.m_Recorders) {
        taken.insert(recorder->m_Word2);
    }
    int number = 0;
    while (taken.count(number)) {
        ++number;
    }
    return number;
}

void CRecorderSetupDlg::SaveRecorders() {
    if (!m_pDoc) {
        return;
    }
    {
        // The inner block ends the life of this object before the document is saved and the views
        // are updated.
        CLocatorDoc::CollectionChange change(*m_pDoc);
        for (ROWCOL row = 1; row <= static_cast<ROWCOL>(m_nRows); ++row) {
            const std::string address = m_Grid.GetValue(row, 1);
            const std::string name = m_Grid.GetValue(row, 2);
            const std::string map = m_Grid.GetValue(row, 3);
            if (CVorn* recorder = RecorderOfKey(m_Grid.GetValue(row, CRecorderGrid::kKeyColumn))) {
                recorder->m_String1 = "Vorn";
                recorder->m_String3 = address;
                recorder->m_String2 = map;
                recorder->m_String4 = name;
                continue;
            }
            // A new recorder needs a current map to hold it; without one the row is passed over.
            if (!m_pDoc->m_pCurrentMap) {
                continue;
            }
            auto* made = new CVorn(m_ptLocation, "Vorn", CSiteList::kRecorderIconCode,
                                   static_cast<uint16_t>(NextFreeRecorderNumber(*m_pDoc)), "", "",
                                   "", 0, 0, kRecorderTag);
            made->m_String2 = map;
            made->m_String3 = address;
            made->m_String4 = name;
            // The site list now holds the pointer, and nothing here deletes the object. The new
            // row is the last one, so the rebuilds come after the keys of the existing rows have
            // been resolved.
            m_pDoc->m_pCurrentMap->m_SiteList.AddTail(made);
            m_pDoc->m_pCurrentMap->m_SiteList.RebuildRecorders();
            m_pDoc->RebuildPlanArrays();
        }
    }
    // The save mode is a field of the document that OnSaveDocument is meant to find set, so it is
    // assigned before the call and set to SaveAll after it.
    m_pDoc->m_nSaveMode = CLocatorDoc::SaveIconic;
    m_pDoc->OnSaveDocument(m_pDoc->m_strDataFile);
    m_pDoc->m_nSaveMode = CLocatorDoc::SaveAll;
    m_pDoc->UpdateAllViews(nullptr);
}

RecorderInputChooser MakeRecorderInputChooser(ConsoleServices& services, CWnd* parent) {
    // The chooser keeps a reference to the services and the bare parent pointer, so both must
    // outlive it. The document is asked for anew at each call.
    return [&services,
            parent](const RecorderInputRequest& request) -> std::optional<RecorderInputChoice> {
        CRecorderSetupDlg dialog(services, services.Document(), nullptr, 0, 0,
                                 CRecorderSetupDlg::ChooseCameraInput, request.mapName, parent);
        dialog.m_nCamera = request.camera;
        dialog.m_pCameraRecorder = request.recorder;
        dialog.m_nRecorderNumber = request.recorderNumber;
        dialog.m_nInput = request.input;
        // Cancelling gives an empty result, which differs from choosing a recorder with input 0,
        // "None".
        if (dialog.DoModal() != IDOK || !dialog.m_pChosenRecorder) {
            return std::nullopt;
        }
        return RecorderInputChoice{std::max(dialog.m_nInput, 0), dialog.m_pChosenRecorder,
                                   dialog.m_nChosenNumber};
    };
}
