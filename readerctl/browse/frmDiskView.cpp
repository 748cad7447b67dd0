// The disk view's template, its loading and layout, its place on the screen and its closing.
#include "readerctl/browse/frmDiskView.h"

#include "platform/afx/Button.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbHScrollBar.h"
#include "platform/vb/VbPictureBox.h"
#include "readerctl/core/DiskViewState.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/core/UserTexts.h"

#include <cmath>

namespace mor::readerctl {

namespace {

using vb::VbButtonLine;
using vb::VbCheckLine;
using vb::VbComboLine;
using vb::VbHidden;
using vb::VbHScrollLine;
using vb::VbLabelLine;
using vb::VbLiteral;
using vb::VbPictureLine;

// Builds the disk view from a fixed template and fits it to the connected unit at load: sixteen
// labelled bars for a recorder, three touching ones without labels for a mobile unit. The
// constructor hooks up the form's callbacks; loading then works from top to bottom, because the
// container's top and height decide where the buttons go and how tall the window gets. Places are
// reckoned in twips and turned into pixels when a window is moved. Clicks and menu picks run the
// zoom, drawing and selection methods or leave as events. Zoom level, selection and saved place
// are kept in DiskView(), not in the window.
constexpr int kFormWidth = 6345;
constexpr int kContainerTop = 1680;
// Counted from the container's top, not the form's: a recorder's bar n starts at 60 + 300 n, which
// leaves 100 twips between a bar of 200 and the next.
constexpr int kBarTop = 60;
constexpr int kBarHeight = 200;
constexpr int kBarPitch = 300;
constexpr int kButtonHeight = 375;
constexpr int kScrollHeight = 375;
constexpr COLORREF kPanelColour = RGB(128, 128, 255);

// The legend's colours, square by square: alarm, event, video loss, present, absent, and the
// mobile unit's protected blocks.
constexpr COLORREF kLegend[] = {
    RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 0, 255),
    RGB(0, 255, 0), RGB(0, 0, 0),     RGB(255, 128, 0),
};

// The form as designed; the height, and the places below the bars, are set at load.
const vb::VbFormTemplate kFrmDiskView{
    .name = "frmDiskView",
    .captionText = 6116,
    .width = kFormWidth,
    .height = 6600,
    .border = vb::VbBorderStyle::FixedSingle,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::Manual,
    .controls = {
        // The volume row is as wide as its longest text, two full dates.
        VbHidden(VbComboLine("cboDisk", -1, {840, 90, 5400, 315}, 2)),
        VbHidden(VbLabelLine("lblDisk", {120, 120, 720, 255}, 6133)),
        // Each label ends before the next square, "Videoloss" the widest.
        VbPictureLine("Shape1", 0, {240, 600, 225, 210}, ""),
        VbPictureLine("Shape1", 1, {1230, 600, 225, 210}, ""),
        VbPictureLine("Shape1", 2, {2220, 600, 225, 210}, ""),
        VbPictureLine("Shape1", 3, {3570, 600, 225, 210}, ""),
        VbPictureLine("Shape1", 4, {4800, 600, 225, 210}, ""),
        VbHidden(VbPictureLine("Shape1", 5, {2220, 600, 225, 210}, "")),
        VbLabelLine("lbllabel1", 0, {510, 600, 600, 255}, 6019),
        VbLabelLine("lbllabel1", 1, {1500, 600, 600, 255}, 6119),
        VbLabelLine("lbllabel1", 2, {2490, 600, 960, 255}, 6132),
        VbLabelLine("lbllabel1", 3, {3840, 600, 840, 255}, 6124),
        VbLabelLine("lbllabel1", 4, {5070, 600, 780, 255}, 6114),
        VbHidden(VbLabelLine("lbllabel1", 5, {2490, 600, 960, 255}, 6125)),
        VbPictureLine("picStat", -1, {1080, 960, 4935, 555}, ""),
        VbLiteral(VbCheckLine("chkUpperCameras", {120, 1080, 855, 255}, 0), "17-32"),
        VbLabelLine("Label1", 0, {60, 1800, 1020, 195}, 0),
        VbPictureLine("picContainer", -1, {1080, kContainerTop, 4935, 2655}, ""),
        VbPictureLine("picBarGraph", 0, {-30, kBarTop, 4935, 255}, "picContainer"),
        VbButtonLine("cmdZoomOut", {1050, 4500, 645, 525}, 0),
        VbButtonLine("cmdZoomIn", {5352, 4500, 645, 525}, 0),
        VbHScrollLine("scrBar", {1860, 4600, 3315, kScrollHeight}),
        VbHidden(VbButtonLine("cmdRefresh", {150, 5200, 975, kButtonHeight}, 6126)),
        VbHidden(VbPictureLine("picNewData", -1, {1260, 5200, 3555, 345}, "")),
        VbButtonLine("cmdExit", {4980, 5200, 975, kButtonHeight}, 6056),
        VbHidden(VbLiteral(VbButtonLine("cmdAnalyze", {120, 5200, 975, kButtonHeight}, 0),
                           "Analyze Disc")),
    }};

} // namespace

// The menu is built here so that it exists before the window loads; Form_Load clears and builds it
// again. The callbacks capture this, so the object must stay at its address while they are set.
frmDiskView::frmDiskView(DiskViewEvents& events) : vb::VbForm(kFrmDiskView), m_events(events) {
    textLookup = [](int number) { return GetResText(number); };
    onLoad = [this] { Form_Load(); };
    onQueryUnload = [this](vb::VbUnloadMode) { return Form_QueryUnload(); };
    onControlClick = [this](const std::string& name, int index) { OnClick(name, index); };
    BuildMenu();
}

// The base form is destroyed after this part, so the callbacks for unloading and clicks are
// cleared first; otherwise one raised during the teardown would run on members already gone.
frmDiskView::~frmDiskView() {
    onQueryUnload = nullptr;
    onControlClick = nullptr;
}

// Asked afresh on each call and not remembered, while the bars are created once at load. A change
// of source between the two kinds therefore needs the window loaded again to get the matching
// bars.
bool frmDiskView::IsMobile() const {
    return CurrentSource().unitKind == kMobileUnitKind;
}

// A recorder has 16 bars even with 32 cameras: the upper-cameras box switches the same bars to
// cameras 17 to 32.
int frmDiskView::BarCount() const {
    return IsMobile() ? 3 : 16;
}

vb::VbPictureBox* frmDiskView::Bar(int row) const {
    return PictureBox("picBarGraph", row);
}

vb::VbPictureBox* frmDiskView::Container() const {
    return PictureBox("picContainer");
}

// A name or index without a control is passed over silently, so the layout can address optional
// controls without asking first.
void frmDiskView::ShowControl(const char* name, bool visible, int index) {
    if (CWnd* control = Control(name, index)) {
        control->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
}

// IsWindowVisible also looks at the parents, so this gives false for a shown control while the
// form itself is hidden.
bool frmDiskView::ControlVisible(const char* name, int index) const {
    CWnd* control = Control(name, index);
    return control && control->IsWindowVisible();
}

void frmDiskView::SetCaption(const char* name, const std::string& text, int index) {
    if (CWnd* control = Control(name, index)) {
        control->SetWindowText(text);
    }
}

namespace {

// A control's rectangle in twips within its parent.
vb::VbTwipsRect TwipsOf(CWnd& control) {
    // GetWindowRect answers in screen coordinates, but a child window is moved in its parent's
    // client coordinates. Without the conversion, a place read here and handed to MoveTwips would
    // shift by the parent's position on the screen.
    CRect r;
    control.GetWindowRect(&r);
    if (CWnd* parent = control.GetParent()) {
        parent->ScreenToClient(&r);
    }
    return {vb::PixelsToTwips(r.left), vb::PixelsToTwips(r.top), vb::PixelsToTwips(r.Width()),
            vb::PixelsToTwips(r.Height())};
}

void MoveTwips(CWnd* control, int left, int top, int width, int height) {
    if (control) {
        control->MoveWindow(vb::TwipsToPixels(left), vb::TwipsToPixels(top),
                            vb::TwipsToPixels(width), vb::TwipsToPixels(height));
    }
}

} // namespace

// Starts from where the control stands now, so repeated calls add up: two moves of 400 raise it by
// about 800 twips, give or take the rounding to pixels.
void frmDiskView::MoveUp(const char* name, int index, int twips) {
    if (CWnd* control = Control(name, index)) {
        const vb::VbTwipsRect r = TwipsOf(*control);
        MoveTwips(control, r.left, r.top - twips, r.width, r.height);
    }
}

// Adds the items in the order they appear and then attaches the handlers by name. It appends to
// whatever the menu holds, so a second build needs the items cleared first.
void frmDiskView::BuildMenu() {
    m_menu.name = "mnuMouseup";
    struct Item {
        const char* name;
        int text;
    };
    const Item items[] = {
        {"mnuPlay", 6040},        {"mnuSave", 6127},       {"mnuSearch", 6129},
        {"mnuPlayCycle", 6122},   {"mnuEventCycle", 6123}, {"mnuProtect", 6125},
        {"mnuUnprotect", 6131},   {"mnuGetLog", 6120},     {"mnuErase", 6117},
        {"mnuEraseSelect", 6118},
    };
    for (const Item& item : items) {
        m_menu.Add(item.name, GetResText(item.text));
    }
    m_menu.AddSeparator("mnuSep1");
    m_menu.Add("mnuZoomin", GetResText(TextId::ZoomIn));
    m_menu.Add("mnuZoomOut", GetResText(TextId::ZoomOut));
    m_menu.AddSeparator("mnuSep2");
    m_menu.Add("mnuCancel", GetResText(TextId::Cancel));

    // Find's result is used directly, so a name must have been added above before its handler is
    // attached here.
    auto on = [this](const char* name, std::function<void()> click) {
        m_menu.Find(name)->onClick = std::move(click);
    };
    on("mnuPlay", [this] { mnuPlay_Click(); });
    on("mnuSave", [this] {
        // The event takes its arguments by reference, hence the two variables. Playing is stopped
        // before the export window opens, and without an attached onSaveFile the item does no more
        // than that stop.
        int32_t v1 = NumberOf(DiskViewCommand::StopPlay), v2 = 0;
        m_events.GenericEvent(v1, v2);
        if (onSaveFile) {
            onSaveFile(*this);
        }
    });
    on("mnuSearch", [this] {
        // Search takes the entries last shown in the status line, the column under the mouse or
        // the selection, whereas the log item below takes the selection kept in DiskView().
        uint32_t first = FirstTime(m_statusFirstBlock);
        uint32_t last = LastTime(m_statusLastBlock);
        m_events.ShowDiskSearch(first, last);
    });
    on("mnuPlayCycle", [this] { PlayCycle(); });
    on("mnuEventCycle", [this] { PlayEventCycle(); });
    // The number tells AskAndSend which command to ask about: 0 protect, 1 unprotect, 2 erase the
    // selection, 3 erase everything.
    on("mnuProtect", [this] { AskAndSend(0); });
    on("mnuUnprotect", [this] { AskAndSend(1); });
    on("mnuEraseSelect", [this] { AskAndSend(2); });
    on("mnuErase", [this] { AskAndSend(3); });
    on("mnuGetLog", [this] {
        uint32_t first = FirstTime(DiskView().SelectionStartBlock);
        uint32_t last = LastTime(DiskView().SelectionEndBlock);
        m_events.GetLogFile(first, last);
    });
    on("mnuZoomin", [this] { ZoomIn(); });
    on("mnuZoomOut", [this] { ZoomOut(); });
    on("mnuCancel", [] {});
}

// The order matters: the rows move up before the bars are laid out, since LayOutBars takes the
// first label's place as its starting point and LayOutContainer keeps the container's current top.
// Analyze comes last because it draws into bars that must already exist.
void frmDiskView::Form_Load() {
    DiskViewState& view = DiskView();
    const uint8_t kind = CurrentSource().unitKind;
    const bool mobile = IsMobile();

    // 1-2: texts, the menu as at load, no data flag, no selection.
    ResetMenuAndLegend();

    // 3: "17-32" on 32-camera units only.
    const bool thirtyTwo = (kind >= 0x20 && kind <= 0x2F) || ReportedThirtyTwoCameras(kind);
    // Two ways lead to the box: a unit kind from 0x20 to 0x2F, or another kind that has reported
    // 32 cameras. It starts on the lower cameras, so m_upperCameras is reset along with it.
    ShowControl("chkUpperCameras", thirtyTwo);
    m_upperCameras = false;

    // 4: the place.
    PlaceWindow();

    // 5: a mobile unit shows "Protect" where "Videoloss" stood.
    if (mobile) {
        ShowProtectForVideoloss();
    }

    // 6: the container's saved place.
    m_events.LoadFormInfo(*this);

    // 7: units without a volume list have no row for it.
    if (!IsSeveralDiskUnit(kind)) {
        // The volume list ends at 90 + 315 = 405 twips, so moving up by 400 closes its row: the
        // legend goes from 600 to 200 and the container from 1680 to 1280.
        MoveUpOverVolumeRow(400);
    }

    // 8: the bars and their labels.
    const int rows = BarCount();
    // A mobile bar is 15 pixels high at whatever screen resolution, and its pitch equals its
    // height, so the three bars touch and read as one band.
    const int barHeight = mobile ? vb::PixelsToTwips(15) : kBarHeight;
    const int pitch = mobile ? barHeight : kBarPitch;
    LayOutBars(rows, barHeight, pitch, mobile);

    // 9: the whole disk.
    view.ZoomLevel = 0;
    // The whole disk fits the bars at level 0, so there is nothing to scroll and no coarser level
    // to go back to.
    ShowControl("scrBar", false);
    ShowControl("cmdZoomOut", false);

    // 10-11: the container holds the bars.
    const int containerHeight = kBarTop + pitch * (rows - 1) + barHeight + (mobile ? 200 : 100);
    // For a recorder the height is 60 + 300 * 15 + 200 + 100 = 4860 twips. The top comes back as
    // it stands after the possible move up, so the buttons follow the container in both cases.
    const int containerTop = LayOutContainer(containerHeight);

    // 12: the buttons below the bars, and the form's height.
    LayOutButtons(containerTop + containerHeight);

    // 13: the analysis.
    Analyze();
}

// Brings back the state of a fresh window. The constructor has already filled the menu, so without
// the clear each item would appear twice.
void frmDiskView::ResetMenuAndLegend() {
    m_menu.items.clear();
    BuildMenu();
    // 99 stands for no flag received yet; the unit's own flags are 1 to 3.
    m_lastDataFlag = 99;
    m_selecting = false;
    m_selectionEndWithinN = -1;
    for (int i = 0; i < 6; ++i) {
        if (vb::VbPictureBox* square = PictureBox("Shape1", i)) {
            square->SetBackColor(kLegend[i]);
        }
    }
    if (vb::VbPictureBox* stat = PictureBox("picStat")) {
        stat->SetBackColor(kPanelColour);
    }
    if (vb::VbPictureBox* holder = Container()) {
        holder->SetBackColor(kPanelColour);
    }
    for (const char* button : {"cmdZoomOut", "cmdZoomIn"}) {
        // The loop variable is a plain char pointer; comparing with a std::string compares the
        // letters and not the addresses.
        SetCaption(button, button == std::string("cmdZoomIn") ? "+" : "-");
    }
}

// Puts the protect square and label exactly where the video loss pair stands, then swaps their
// visibility. It runs before the rows move up, and that move shifts both pairs alike, so they stay
// aligned.
void frmDiskView::ShowProtectForVideoloss() {
    if (CWnd* protect = Control("Shape1", 5); protect && Control("Shape1", 2)) {
        const vb::VbTwipsRect r = TwipsOf(*Control("Shape1", 2));
        MoveTwips(protect, r.left, r.top, r.width, r.height);
    }
    if (CWnd* label = Control("lbllabel1", 5); label && Control("lbllabel1", 2)) {
        const vb::VbTwipsRect r = TwipsOf(*Control("lbllabel1", 2));
        MoveTwips(label, r.left, r.top, r.width, r.height);
    }
    ShowControl("Shape1", true, 5);
    ShowControl("lbllabel1", true, 5);
    ShowControl("Shape1", false, 2);
    ShowControl("lbllabel1", false, 2);
}

// The zoom buttons, the scroll bar and the bottom row are left out, because LayOutButtons places
// them afterwards from the container's bottom.
void frmDiskView::MoveUpOverVolumeRow(int twips) {
    for (int i = 0; i < 6; ++i) {
        MoveUp("Shape1", i, twips);
        MoveUp("lbllabel1", i, twips);
    }
    MoveUp("chkUpperCameras", -1, twips);
    MoveUp("picStat", -1, twips);
    MoveUp("Label1", 0, twips);
    MoveUp("picContainer", -1, twips);
}

void frmDiskView::LayOutBars(int rows, int barHeight, int pitch, bool mobile) {
    CWnd* label0 = Control("Label1", 0);
    // Read once before the loop: the first label is the measure for the others, and label n goes
    // 300 n twips below it, in step with the bars.
    const vb::VbTwipsRect labelRect = label0 ? TwipsOf(*label0) : vb::VbTwipsRect{};
    for (int n = 0; n < rows; ++n) {
        // Element 0 comes with the template; the others have to be created before they can be
        // placed or given handlers.
        if (n > 0) {
            LoadControl("picBarGraph", n);
        }
        MoveTwips(Bar(n), -30, kBarTop + pitch * n, 4935, barHeight);
        if (vb::VbPictureBox* bar = Bar(n)) {
            bar->SetBackColor(RGB(255, 255, 255));
            bar->SetForeColor(RGB(0, 0, 0));
            // 50 columns is a starting value until DrawBars sets the real number. The height of 6
            // units stays, and the drawing fills a column from 0 to 6.
            bar->SetScale(50, 6);
            // The handlers pass on the button and x alone: a column means the same in whichever
            // bar the mouse is, so the row does not matter.
            bar->onMouseDown = [this](int16_t b, int16_t, float x, float) { BarMouseDown(b, x); };
            bar->onMouseMove = [this](int16_t b, int16_t, float x, float) { BarMouseMove(b, x); };
            bar->onMouseUp = [this](int16_t b, int16_t, float x, float) { BarMouseUp(b, x); };
        }
        if (!mobile) {
            if (n > 0) {
                LoadControl("Label1", n);
            }
            MoveTwips(Control("Label1", n), labelRect.left, labelRect.top + kBarPitch * n,
                      labelRect.width, labelRect.height);
            SetCaption("Label1", GetResText(TextId::Camera) + " " + std::to_string(n + 1), n);
            ShowControl("Label1", true, n);
        }
    }
    // The three mobile bars show kinds of state and not cameras, so the one label from the
    // template is hidden.
    if (mobile) {
        SetCaption("Label1", "Camera 1", 0);
        ShowControl("Label1", false, 0);
    }
}

// Sizes the container to its bars and lets it hear the mouse too, so that a drag across the gaps
// between the bars is not lost. Without a container it returns 0 and the marker lines stay null.
int frmDiskView::LayOutContainer(int containerHeight) {
    vb::VbPictureBox* holder = Container();
    if (holder == nullptr) {
        return 0;
    }
    const vb::VbTwipsRect holderRect = TwipsOf(*holder);
    MoveTwips(holder, holderRect.left, holderRect.top, holderRect.width, containerHeight);
    holder->SetScale(50, containerHeight);
    holder->onMouseDown = [this](int16_t b, int16_t, float x, float) { BarMouseDown(b, x); };
    holder->onMouseMove = [this](int16_t b, int16_t, float x, float) { BarMouseMove(b, x); };
    holder->onMouseUp = [this](int16_t b, int16_t, float x, float) { BarMouseUp(b, x); };
    // 11: the four marker lines, hidden.
    const int bottom = vb::TwipsToPixels(containerHeight);
    // The container owns the lines and the window keeps their addresses, so they must not be
    // removed or moved in memory while the window uses them. They start hidden at x 0.
    m_linSelect1 = &holder->AddLine({0, 0, 0, bottom, RGB(255, 0, 0), 3, false});
    m_linSelect2 = &holder->AddLine({0, 0, 0, bottom, RGB(255, 0, 0), 3, false});
    m_lineRecord = &holder->AddLine({0, 0, 0, bottom, RGB(255, 192, 255), 4, false});
    m_linePlay = &holder->AddLine({0, 0, 0, bottom, RGB(0, 255, 255), 5, false});
    return holderRect.top;
}

// Stacks the lower controls from the container's bottom. With a bottom at 6540 the zoom buttons
// stand at 6640, the scroll bar at 6740 and the last row at 6740 + 562 = 7302, half of 1125 being
// rounded down.
void frmDiskView::LayOutButtons(int containerBottom) {
    const int zoomTop = containerBottom + 100;
    const int scrollTop = zoomTop + 100;
    const int doneTop = scrollTop + kScrollHeight * 3 / 2;
    MoveTwips(Control("cmdZoomOut"), 1050, zoomTop, 645, 525);
    MoveTwips(Control("cmdZoomIn"), 5352, zoomTop, 645, 525);
    MoveTwips(Control("scrBar"), 1860, scrollTop, 3315, kScrollHeight);
    MoveTwips(Control("cmdExit"), 4980, doneTop, 975, kButtonHeight);
    MoveTwips(Control("cmdRefresh"), 150, doneTop, 975, kButtonHeight);
    MoveTwips(Control("picNewData"), 1260, doneTop, 3555, 345);
    ShowControl("cmdRefresh", false);
    ShowControl("picNewData", false);
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    // MoveWindow sets the outer size, while the layout is reckoned in client height. The title bar
    // and borders are added, or they would cut into the bottom row.
    const int frameHeight = window.Height() - client.Height();
    MoveWindow(window.left, window.top, window.Width(),
               vb::TwipsToPixels(doneTop + 2 * kButtonHeight + 200) + frameHeight);
    if (vb::VbHScrollBar* scroll = HScrollBar("scrBar")) {
        scroll->onChange = [this] { OnScrollChange(); };
    }
    if (vb::VbComboBox* volumes = ComboBox("cboDisk")) {
        volumes->onClick = [this] { ChooseVolumeRow(ComboBox("cboDisk")->ListIndex()); };
    }
}

void frmDiskView::PlaceWindow() {
    const DiskViewState& view = DiskView();
    CRect window;
    GetWindowRect(&window);
    int leftTwips = 0;
    int topTwips = 0;
    // Both saved values at 0 mean that no place was saved; one of them other than 0 is enough to
    // use the pair.
    if (view.DiskViewSavedTop != 0 || view.DiskViewSavedLeft != 0) {
        topTwips = view.DiskViewSavedTop;
        leftTwips = view.DiskViewSavedLeft;
    } else {
        const int screenTwips = vb::PixelsToTwips(GetSystemMetrics(SM_CXSCREEN));
        const int widthTwips = vb::PixelsToTwips(window.Width());
        topTwips = view.DiskViewDefaultTop;
        // The window goes 80 twips right of the default if it fits there, else 80 from the
        // screen's right edge. On a screen of 15360 twips with a window of 6360, a default left of
        // 2000 gives 2080, and one of 10000 gives 15360 - 6360 - 80 = 8920.
        leftTwips = screenTwips - view.DiskViewDefaultLeft - 80 > widthTwips
                        ? view.DiskViewDefaultLeft + 80
                        : screenTwips - widthTwips - 80;
    }
    MoveWindow(vb::TwipsToPixels(leftTwips), vb::TwipsToPixels(topTwips), window.Width(),
               window.Height());
}

// The place is stored in twips, the unit PlaceWindow reads, while the window still exists to be
// measured. The container is told afterwards, so its handler finds the new values in DiskView().
bool frmDiskView::Form_QueryUnload() {
    DiskViewState& view = DiskView();
    CRect window;
    GetWindowRect(&window);
    view.DiskViewSavedTop = vb::PixelsToTwips(window.top);
    view.DiskViewSavedLeft = vb::PixelsToTwips(window.left);
    m_events.SaveFormInfo(*this);
    return false; // never refused
}

void frmDiskView::Done() {
    Unload();
}

// The index is ignored, as none of these buttons belongs to an array. The scroll bar, the volume
// list and the bars have callbacks of their own, and other names fall through without effect.
void frmDiskView::OnClick(const std::string& name, int) {
    if (name == "cmdExit") {
        Done();
    } else if (name == "cmdZoomIn") {
        ZoomIn();
    } else if (name == "cmdZoomOut") {
        ZoomOut();
    } else if (name == "cmdRefresh") {
        ClickRefresh();
    } else if (name == "cmdAnalyze") {
        Analyze();
    } else if (name == "chkUpperCameras") {
        // The box's state is read at the click and passed on, so the camera half follows the tick
        // instead of being toggled blindly.
        ClickUpperCameras(ButtonValue("chkUpperCameras"));
    }
}

} // namespace mor::readerctl
