/*
 * Turns mouse events on the picture into camera steering, a camera menu or a change to single
 * view. In single view the left button drives PtzSteering through press, move and release,
 * provided the link is live and its role is 0. With several cells shown, HitCell finds the cell
 * under the pointer; the right button then opens the menu for it and another button shows its
 * camera alone. Layout supplies the cells, and SelectedCamera in the shared tables carries the
 * camera that was clicked.
 */
#include "readerctl/steering/PictureMouse.h"

#include "platform/vb/VbMenu.h"
#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/ControlContext.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/DisplayService.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitLinkService.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/display/ImageMenu.h"
#include "readerctl/steering/PtzSteering.h"

#include <string>

namespace mor::readerctl {

namespace {

// In this layout cells 0 to 3 run down the left side, cells 4 to 6 continue the bottom row, and
// cell 7 is the big one filling the rest.
constexpr int32_t kBigCellLayout = 40;
constexpr int32_t kBigCell = 7;

// Builds the name of one item of a menu array: "mnuCam" and 3 give "mnuCam(3)".
std::string Indexed(const char* name, int i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}

} // namespace

PictureMouse::PictureMouse(ControlContext& control, PtzSteering& steering, ImageMenu& menu,
                           vb::VbMenuItem& mnuCameraMap)
    : m_control(control), m_steering(steering), m_menu(menu), m_mnuCameraMap(mnuCameraMap) {
    vb::VbPictureBox& picture = m_control.Picture1();
    // The handlers hold this object by pointer, so it has to live as long as the picture box can
    // call them.
    picture.onMouseDown = [this](int16_t b, int16_t s, float x, float y) {
        Picture1_MouseDown(b, s, x, y);
    };
    picture.onMouseMove = [this](int16_t b, int16_t s, float x, float y) {
        Picture1_MouseMove(b, s, x, y);
    };
    picture.onMouseUp = [this](int16_t b, int16_t s, float x, float y) {
        Picture1_MouseUp(b, s, x, y);
    };
    picture.onDblClick = [this] { Picture1_DblClick(); };
}

// Move and release share this test, which repeats the conditions under which a press starts a
// drag.
bool PictureMouse::SteersOnPicture(int16_t button) const {
    return m_control.Display().Layout().SingleView == 1 && CurrentLink().connectionRole == 0 &&
           CurrentLink().liveMode && button == vb::VbPictureBox::kLeftButton;
}

// Finds column and row separately and combines them. Edges count as inside and the search stops at
// the first match, so a point on the border of two cells goes to the lower column or row. A
// returned cell is a valid index into Cells, which OpenMenu and ShowCameraAlone rely on.
std::optional<int32_t> PictureMouse::HitCell(float x, float y) const {
    const ScreenLayoutState& layout = m_control.Display().Layout();
    const float w = float(layout.ShownWidth());
    const float h = float(layout.ShownHeight());
    const auto& cells = layout.Cells;
    auto inColumn = [&](size_t c) {
        return float(cells[c].Left) <= x && x <= float(cells[c].Left) + w;
    };
    auto inRow = [&](size_t c) { return float(cells[c].Top) <= y && y <= float(cells[c].Top) + h; };
    if (layout.ScreenMode == kBigCellLayout) {
        if (cells.size() < 8) {
            return std::nullopt;
        }
        const ScreenCell& big = cells[kBigCell];
        // The big cell spans three small ones each way, with 30 more in height: small cells of 200
        // by 150 make it 600 by 480.
        if (float(big.Left) <= x && x <= float(big.Left) + 3 * w && float(big.Top) <= y &&
            y <= float(big.Top) + 3 * h + 30) {
            return kBigCell;
        }
        std::optional<int32_t> column;
        std::optional<int32_t> row;
        for (size_t c = 0; c < 7 && !column; ++c) {
            if (inColumn(c)) {
                // Cells 1 to 3 share the left edge of cell 0, so x finds column 0 there; cells 4,
                // 5 and 6 give columns 1, 2 and 3.
                column = c == 0 ? 0 : int32_t(c) - 3;
            }
        }
        for (size_t c = 0; c < 7 && !row; ++c) {
            if (inRow(c)) {
                row = int32_t(c);
            }
        }
        if (!column || !row) {
            return std::nullopt;
        }
        if (*column == 0) {
            return *row;
        }
        // Right of the left column only the bottom row has small cells: column 2 in row 3 is cell
        // 5.
        if (*row == 3) {
            return *column + 3;
        }
        return std::nullopt;
    }
    const int32_t columns = layout.CellColumns;
    const int32_t rows = layout.CellRows;
    std::optional<int32_t> column;
    std::optional<int32_t> row;
    for (int32_t c = 0; c < columns && !column; ++c) {
        if (size_t(c) < cells.size() && inColumn(size_t(c))) {
            column = c;
        }
    }
    for (int32_t r = 0; r < rows && !row; ++r) {
        if (size_t(r * columns) < cells.size() && inRow(size_t(r * columns))) {
            row = r;
        }
    }
    if (!column || !row) {
        return std::nullopt;
    }
    // With 4 columns, column 2 in row 1 is cell 2 + 4 * 1 = 6. The count is checked next, because
    // the last row need not be full.
    const int32_t cell = *column + columns * *row;
    if (cell >= layout.CellCount || size_t(cell) >= cells.size()) {
        return std::nullopt;
    }
    return cell;
}

void PictureMouse::Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) {
    const ScreenLayoutState& layout = m_control.Display().Layout();
    if (layout.SingleView == 1) {
        const com::DispResult<int32_t> playCamera = m_control.StoredProperty("PlayCamera").ToLong();
        // An unreadable PlayCamera leaves the earlier selection in place. This comes before the
        // role test, so the selection follows for each link role.
        if (playCamera.ok()) {
            Tables().SelectedCamera = playCamera.value();
        }
        if (CurrentLink().connectionRole != 0) {
            return;
        }
        if (CurrentLink().liveMode && button == vb::VbPictureBox::kLeftButton) {
            m_steering.SetPressTarget(x, y);
            m_steering.BeginPtzDrag(shift, x, y);
        }
        return;
    }
    const std::optional<int32_t> cell = HitCell(x, y);
    if (!cell) {
        return;
    }
    if (button == vb::VbPictureBox::kRightButton) {
        OpenMenu(*cell, x, y);
    } else {
        ShowCameraAlone(*cell);
    }
}

void PictureMouse::Picture1_MouseMove(int16_t button, int16_t, float x, float y) {
    if (SteersOnPicture(button)) {
        m_steering.TrackPtzDrag(x, y);
    }
}

void PictureMouse::Picture1_MouseUp(int16_t button, int16_t, float x, float y) {
    if (SteersOnPicture(button)) {
        m_steering.EndPtzDrag(x, y);
    }
}

void PictureMouse::Picture1_DblClick() {
    m_steering.Picture1_DblClick();
}

// Sets all 16 items each time, as the menu is kept between openings. With 8 shown, items 0 to 7
// are on and 8 to 15 off; an item that OpenMenu disabled earlier is enabled again if it is among
// those shown.
void PictureMouse::ShowFirstCameras(int shown) {
    for (int i = 0; i < 16; ++i) {
        if (vb::VbMenuItem* item = m_mnuCameraMap.Find(Indexed("mnuCam", i))) {
            item->visible = i < shown;
            item->enabled = i < shown;
        }
    }
}

void PictureMouse::PrepareBigCellMenu() {
    if (vb::VbMenuItem* set1 = m_mnuCameraMap.Find("mnuCamSet1")) {
        set1->visible = true;
        set1->caption = "Cameras(1-8)";
    }
    ShowFirstCameras(8);
    if (vb::VbMenuItem* audio = m_mnuCameraMap.Find("mnuAudio")) {
        // The caption names what a click will do, so it offers playing while the sound is off.
        audio->caption =
            CurrentAudio().off ? GetResText(TextId::PlayAudio) : GetResText(TextId::MuteAudio);
    }
}

void PictureMouse::PrepareGridMenu() {
    const bool rq9Menus = m_control.Settings().Bandwidth.ShowRq9Menus;
    if (vb::VbMenuItem* set1 = m_mnuCameraMap.Find("mnuCamSet1")) {
        set1->visible = true;
        if (rq9Menus) {
            set1->caption = "Cameras(1-8)";
        }
    }
    ShowFirstCameras(rq9Menus ? 8 : 16);
    const SourceState& source = m_control.Source();
    const bool secondPage = source.unitKind == 0x20 || source.unitKind == 0x21 ||
                            ReportedThirtyTwoCameras(source.unitKind) ||
                            (source.rdbSource && !rq9Menus);
    if (vb::VbMenuItem* set2 = m_mnuCameraMap.Find("mnuCamSet2")) {
        set2->visible = secondPage;
        set2->enabled = secondPage;
        for (int i = 0; i < 16; ++i) {
            if (vb::VbMenuItem* item = set2->Find(Indexed("mnuCam2", i))) {
                item->visible = secondPage;
                item->enabled = secondPage;
            }
        }
    }
}

// The menu is prepared before the clicked camera's own item is disabled, since preparing enables
// the items again. The cell and camera are stored before the popup opens, so that code run from a
// menu choice finds them.
void PictureMouse::OpenMenu(int32_t cell, float x, float y) {
    if (m_control.Display().Layout().ScreenMode == kBigCellLayout) {
        PrepareBigCellMenu();
    } else {
        PrepareGridMenu();
    }
    const int32_t camera = m_control.Display().Layout().Cells[size_t(cell)].Camera;
    m_menu.MenuCell = uint8_t(cell);
    Tables().SelectedCamera = camera;
    // A camera from 16 up, or a negative number, has no item in this array, so nothing is disabled
    // for it.
    if (camera >= 0 && camera < 16) {
        if (vb::VbMenuItem* own = m_mnuCameraMap.Find(Indexed("mnuCam", camera))) {
            own->enabled = false;
        }
    }
    vb::PopupMenu(&m_control.Picture1(), m_mnuCameraMap, int(x), int(y));
}

// The quality request is set before the container hears of the change, and the two events enclose
// the switch of PlayCamera. If setPlayCamera is not set, both events are still raised but the
// camera is not switched from here.
void PictureMouse::ShowCameraAlone(int32_t cell) {
    // The single view asks for the full-screen quality, the second code Custom 124 keeps.
    const uint8_t quality = CurrentLink().fullScreenQualityCode;
    m_control.UnitLink().Requests().Set(RequestFlag::Quality121, {quality, 0});
    m_control.Raise().GenericCommand(ContainerCommand::SingleViewChanging);
    if (setPlayCamera) {
        setPlayCamera(m_control.Display().Layout().Cells[size_t(cell)].Camera);
    }
    m_control.Raise().GenericCommand(ContainerCommand::SingleViewShown);
}

} // namespace mor::readerctl
