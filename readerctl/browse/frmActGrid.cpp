/*
 * Edits one grid of 16 by 16 on/off cells for each of up to 16 cameras, painted over a picture of
 * the camera. Init or InitMotionSearchGridForTriplex has to run first: it loads the window, fills
 * the camera list and sets the mode that the other methods branch on. In the normal mode a
 * camera's grid is requested through an event when the camera is picked, drawn when its bytes
 * arrive, and flagged with SaveAct once the operator agrees to save. In motion mode the grids are
 * copies of the motion search tables, and OK writes them back. Presses and fills change the
 * current camera's grid directly, and m_dirty remembers that they did.
 */
#include "readerctl/browse/frmActGrid.h"

#include "platform/vb/VbListBox.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/win/Warning.h"
#include "readerctl/core/MotionSearch.h"
#include "readerctl/core/UserTexts.h"

#include <cmath>
#include <string>

namespace mor::readerctl {

namespace {

using vb::VbButtonLine;
using vb::VbFrameLine;
using vb::VbHidden;
using vb::VbLabelLine;
using vb::VbListBoxLine;
using vb::VbLiteral;
using vb::VbOptionLine;
using vb::VbPictureLine;

// The right-hand column is as wide as the window leaves beside the picture, so that "Single
// cell" and "Cancel" show whole in the system's font.
const vb::VbFormTemplate kFrmActGrid{
    .name = "frmActGrid",
    .captionText = 6015,
    .width = 8145,
    .height = 4200,
    .border = vb::VbBorderStyle::FixedSingle,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterScreen,
    .controls = {
        VbLabelLine("Label1", {120, 120, 1000, 255}, 6001),
        VbListBoxLine("lstCam", {120, 420, 1000, 3660}),
        VbPictureLine("picActGrid", {1260, 120, 5325, 3885}),
        VbFrameLine("Frame1", {6630, 60, 1455, 900}, 6006),
        VbOptionLine("optActChoice", 0, {6705, 330, 1320, 255}, 6007),
        VbOptionLine("optActChoice", 1, {6705, 600, 1320, 255}, 6004),
        VbFrameLine("Frame2", {6630, 1020, 1455, 1380}, 6000),
        VbOptionLine("optBrush", 0, {6705, 1290, 1320, 255}, 6016),
        VbOptionLine("optBrush", 1, {6705, 1545, 1320, 255}, 6012),
        VbOptionLine("optBrush", 2, {6705, 1800, 1320, 255}, 6003),
        VbLiteral(VbOptionLine("optBrush", 3, {6705, 2055, 1320, 255}, 0), "3x3 "),
        VbButtonLine("cmdEnAll", {6630, 2460, 1455, 375}, 6008),
        VbButtonLine("cmdDisAll", {6630, 2880, 1455, 375}, 6005),
        VbHidden(VbButtonLine("cmdSave", {6630, 3300, 1455, 375}, 6013)),
        VbButtonLine("cmdOK", {6630, 3720, 705, 375}, 6011),
        VbButtonLine("cmdCancel", {7380, 3720, 705, 375}, 6002),
    }};

} // namespace

frmActGrid::frmActGrid(ActGridEvents& events) : vb::VbForm(kFrmActGrid), m_events(events) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onControlClick = [this](const std::string& name, int index) { OnClick(name, index); };
    onQueryUnload = [this](vb::VbUnloadMode) {
        // Every way of closing tells the control first; its handler finds the editor closing.
        if (!m_closing) {
            m_closing = true;
            m_events.ActCancel();
        }
        return false;
    };
    onUnload = [this] { m_grids.DropGrids(); };
}

// The handlers capture this and reach members that are destroyed before the base class is, so they
// are cut off first and nothing raised during teardown can call them.
frmActGrid::~frmActGrid() {
    onQueryUnload = nullptr;
    onControlClick = nullptr;
    onUnload = nullptr;
}

void frmActGrid::Form_Load() {
    if (vb::VbPictureBox* picture = Picture()) {
        picture->SetBackColor(RGB(0, 0, 0));
        // The scale is 16 wide and 18 high, so the 16 rows of cells lie at heights 1 to 17 with
        // one free unit above and below them.
        picture->SetScale(16, 18);
        picture->onMouseDown = [this](int16_t, int16_t, float x, float y) { PressCell(x, y); };
    }
    if (vb::VbListBox* list = ListBox("lstCam")) {
        list->onClick = [this] { CameraSelected(); };
    }
}

vb::VbPictureBox* frmActGrid::Picture() const {
    return PictureBox("picActGrid");
}

clsActGrid* frmActGrid::Current() const {
    return m_grids.Grid(m_currentCamera);
}

void frmActGrid::ShowSave(bool visible) {
    if (CWnd* save = Control("cmdSave")) {
        save->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
}

bool frmActGrid::Init(uint8_t cameras) {
    if (cameras < 1 || cameras > kMaxCameras) {
        win::ReportWarning("frmActGrid: Init with " + std::to_string(cameras) +
                           " cameras refused; the editor holds 1 to 16");
        return false;
    }
    if (!Load(m_owner)) {
        return false;
    }
    // Set before the list is touched, because selecting a row runs CameraSelected, which branches
    // on the mode.
    m_motionMode = false;
    vb::VbListBox* list = ListBox("lstCam");
    list->Clear();
    m_grids.Reset(cameras);
    for (int n = 0; n < cameras; ++n) {
        list->AddItem(std::to_string(n + 1));
    }
    // The first selection asks for camera 1's grid; the second shows it.
    list->SetListIndex(0);
    SetButtonValue("optActChoice", 0, true);
    SetButtonValue("optBrush", 0, true);
    m_currentCamera = 0;
    // Cleared before the second selection, so that it doesn't ask to save edits nobody has made.
    m_dirty = false;
    CameraSelected();
    return true;
}

// The camera counts from 0 and is passed by reference: a value past the last grid, such as 20, is
// set to 0 for the caller too.
void frmActGrid::InitMotionSearchGridForTriplex(uint8_t& camera) {
    if (camera >= kMaxCameras) {
        win::ReportWarning("frmActGrid: motion camera " + std::to_string(camera) +
                           " is past the 16 grids; camera 1 is shown");
        camera = 0;
    }
    if (!Load(m_owner)) {
        return;
    }
    m_motionMode = true;
    SetWindowText(GetResText(TextId::MotionSearchGridSetup));
    vb::VbListBox* list = ListBox("lstCam");
    list->Clear();
    m_grids.Reset(kMaxCameras);
    const MotionSearch& search = MotionSearchTables();
    for (int n = 0; n < kMaxCameras; ++n) {
        list->AddItem(std::to_string(n + 1));
        for (int i = 0; i < clsActGrid::kBytes; ++i) {
            // The editor works on its own copy of the tables, which is what lets Cancel drop all
            // edits by writing nothing back.
            m_grids.Grid(n)->SetActGrid(i, search.MotionSearchGrids[size_t(n)][size_t(i)]);
        }
    }
    list->SetListIndex(camera);
    SetButtonValue("optActChoice", 0, true);
    SetButtonValue("optBrush", 0, true);
    m_dirty = false;
    m_currentCamera = camera;
    ShowSave(false);
}

void frmActGrid::ChooseCamera(int row) {
    if (vb::VbListBox* list = ListBox("lstCam")) {
        list->PickItem(row);
    }
}

// Runs when a row of the camera list is selected, and shows that camera's grid or asks for it.
void frmActGrid::CameraSelected() {
    vb::VbListBox* list = ListBox("lstCam");
    const int row = list ? list->ListIndex() : -1;
    if (row < 0 || row >= m_grids.Count()) {
        return;
    }
    // No save question in this mode: edits to each camera stay in m_grids while the operator moves
    // between cameras, and OK stores them together.
    if (m_motionMode) {
        m_currentCamera = uint8_t(row);
        if (vb::VbPictureBox* picture = Picture()) {
            picture->Cls();
        }
        uint8_t camera = m_currentCamera;
        m_events.ActCam(camera);
        DrawActGrid();
        return;
    }
    // Has to come before m_currentCamera changes, since a Yes flags the grid of the current
    // camera, which is still the one being left.
    ConfirmGridSave();
    m_currentCamera = uint8_t(row);
    if (!Current()) {
        return;
    }
    // While the bytes are being asked for there is nothing to draw. ReceiveGridBytes draws the
    // grid when they come, or a later selection of this camera does.
    if (m_grids.AskOnce(m_currentCamera)) {
        uint8_t camera = m_currentCamera;
        m_events.ReqActData(camera);
        return;
    }
    if (vb::VbPictureBox* picture = Picture()) {
        picture->Cls();
    }
    // The event takes its camera by reference, so it gets a copy and a handler can't change
    // m_currentCamera. It is raised before the cells are drawn, so that they end up on top of a
    // picture the handler supplies.
    uint8_t camera = m_currentCamera;
    m_events.ActCam(camera);
    DrawActGrid();
}

void frmActGrid::FillCell(int row, int column, COLORREF colour) {
    if (vb::VbPictureBox* picture = Picture()) {
        picture->LineBF(column + 0.1, row + 1.1, column + 0.9, row + 1.9, colour);
    }
}

void frmActGrid::DrawActGrid() {
    vb::VbPictureBox* picture = Picture();
    clsActGrid* grid = Current();
    if (!picture || !grid) {
        return;
    }
    picture->SetScale(16, 18);
    for (int r = 0; r < clsActGrid::kSide; ++r) {
        for (int c = 0; c < clsActGrid::kSide; ++c) {
            FillCell(r, c, grid->GetGrid(r, c) ? kEnabledColour : kDisabledColour);
        }
    }
    picture->Refresh();
    ShowSave(false);
}

// Stores a single byte and leaves the picture as it is; ReceiveGridBytes takes a whole grid and
// draws.
void frmActGrid::SetCamActGridData(uint8_t index, uint8_t value) {
    if (!m_grids.SetByte(index, value)) {
        win::ReportWarning("frmActGrid: grid byte " + std::to_string(index) +
                           " came without a request; dropped");
    }
}

bool frmActGrid::ReceiveGridBytes(std::span<const uint8_t> bytes) {
    if (!m_grids.Receive(bytes)) {
        win::ReportWarning("frmActGrid: a grid came that no camera asked for; dropped");
        return false;
    }
    DrawActGrid();
    return true;
}

// Hands out the held grid itself, not a copy, so changes made through the pointer are changes to
// the editor's grid. When there is none it returns 0 and leaves the caller's pointer untouched.
uint8_t frmActGrid::GetCamActGrid(uint8_t camera, clsActGrid*& grid) const {
    clsActGrid* held = m_grids.Grid(camera);
    if (held == nullptr) {
        return 0;
    }
    grid = held;
    return 1;
}

void frmActGrid::PressCell(float x, float y) {
    // The press comes in the picture's scale, where the cells' rows run from 1: x 3.4 and y 5.7
    // give column 3 and bigRow 5, which is grid row 4. Presses on the strips above and below the
    // cells are dropped. Floor, unlike a plain cast, turns -0.5 into -1, so a press just left of
    // the grid doesn't count as column 0.
    const int bigRow = int(std::floor(y));
    const int column = int(std::floor(x));
    if (bigRow < 1 || bigRow > 16 || column < 0 || column > 15) {
        return;
    }
    clsActGrid* grid = Current();
    if (!grid) {
        return;
    }
    const int row = bigRow - 1;
    const bool enable = ButtonValue("optActChoice", 0);
    const uint8_t value = enable ? 1 : 0;
    const COLORREF colour = enable ? kEnabledColour : kDisabledColour;
    // Grid and picture change together, so the whole grid needn't be drawn again for each press.
    auto paint = [&](int r, int c) {
        grid->SetGrid(r, c, value);
        FillCell(r, c, colour);
    };
    if (ButtonValue("optBrush", 0)) {
        paint(row, column);
    } else if (ButtonValue("optBrush", 1)) {
        for (int c = 0; c < 16; ++c) {
            paint(row, c);
        }
    } else if (ButtonValue("optBrush", 2)) {
        for (int r = 0; r < 16; ++r) {
            paint(r, column);
        }
    } else {
        // Nine cells, wrapping round the edges.
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                // Adding 16 keeps the remainder from going negative: from row 0 the row above is
                // (0 - 1 + 16) % 16 = 15, and from row 15 the row below is 32 % 16 = 0.
                paint((row + dr + 16) % 16, (column + dc + 16) % 16);
            }
        }
    }
    if (vb::VbPictureBox* picture = Picture()) {
        picture->Refresh();
    }
    m_dirty = true;
    // Save belongs to the normal mode, where it flags one camera's grid; in motion mode OK stores
    // all the grids.
    if (!m_motionMode) {
        ShowSave(true);
    }
}

// Sets all 256 cells of the current camera, leaving the other cameras' grids alone, and counts as
// an edit just as a press does.
void frmActGrid::EditAll(uint8_t value) {
    clsActGrid* grid = Current();
    if (!grid) {
        return;
    }
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            grid->SetGrid(r, c, value);
            FillCell(r, c, value ? kEnabledColour : kDisabledColour);
        }
    }
    if (vb::VbPictureBox* picture = Picture()) {
        picture->Refresh();
    }
    m_dirty = true;
    if (!m_motionMode) {
        ShowSave(true);
    }
}

// The edits are in the grid already; the answer decides whether SaveAct gets set. Either way
// m_dirty is cleared, so the same edits aren't asked about twice.
void frmActGrid::ConfirmGridSave() {
    if (m_dirty) {
        const vb::VbMsgBoxResult answer = vb::MsgBox(GetResText(TextId::SaveChangeQuestion),
                                                     vb::vbYesNo, GetResText(TextId::Message));
        if (answer == vb::vbYes) {
            if (clsActGrid* grid = Current()) {
                grid->SaveAct = true;
            }
        }
    }
    m_dirty = false;
}

void frmActGrid::ClickOK() {
    if (m_motionMode) {
        MotionSearch& search = MotionSearchTables();
        // The mask gets one bit, that of the camera shown: camera index 2 gives 1 << 2 = 4. The
        // grids of all 16 cameras are stored below it, not just this one.
        search.MotionSearchCameraMask = int32_t(1u << m_currentCamera);
        for (int n = 0; n < kMaxCameras; ++n) {
            for (int i = 0; i < clsActGrid::kBytes; ++i) {
                search.MotionSearchGrids[size_t(n)][size_t(i)] =
                    m_grids.Grid(n) ? m_grids.Grid(n)->ActGrid(i) : 0;
            }
        }
        // By now the tables hold the result, so the event serves here to end the editing, not to
        // discard it.
        m_events.ActCancel();
        return;
    }
    ConfirmGridSave();
    m_events.ActDone();
}

void frmActGrid::ClickCancel() {
    // Cancel leaves the motion search's camera and grids as they were.
    m_events.ActCancel();
}

// Closes without raising ActCancel, because m_closing is set before the unload asks its question.
// When the owner calls this from its ActCancel handler during an unload, the flag is already set
// and the call returns, so the window isn't unloaded a second time.
void frmActGrid::CloseEditor() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    Unload();
}

void frmActGrid::ClickButton(const char* name, int index) {
    OnClick(name, index);
}

// The option buttons need no branch here: PressCell reads their state at the moment of the press.
void frmActGrid::OnClick(const std::string& name, int) {
    if (name == "cmdEnAll") {
        EditAll(1);
    } else if (name == "cmdDisAll") {
        EditAll(0);
    } else if (name == "cmdSave") {
        if (clsActGrid* grid = Current()) {
            grid->SaveAct = true;
        }
        // The grid is flagged by now, so a later OK or change of camera has nothing to ask.
        m_dirty = false;
        ShowSave(false);
    } else if (name == "cmdOK") {
        ClickOK();
    } else if (name == "cmdCancel") {
        ClickCancel();
    }
}

// Stretches the whole field to the size of the grid's picture, whatever the two sizes are. The
// copy covers the cells, so they are drawn again afterwards.
void frmActGrid::TakePicture(vb::VbPictureBox& field) {
    vb::VbPictureBox* picture = Picture();
    if (!picture || !Loaded()) {
        return;
    }
    const CSize from = field.ImageSize();
    const CSize to = picture->ImageSize();
    picture->ImageDC().StretchBlt(0, 0, to.cx, to.cy, &field.ImageDC(), 0, 0, from.cx, from.cy,
                                  SRCCOPY);
    DrawActGrid();
}

} // namespace mor::readerctl
