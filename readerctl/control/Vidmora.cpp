/*
 * Builds, starts, sizes and tears down the control and ties its parts together. The constructor
 * gathers the parts' rows into one command table and makes the picture's marks and the menu.
 * Initialize then sets the starting state and lets the engine timer run, and Terminate takes
 * everything down in a fixed order. SetDisplay and SetUnitLink replace a part later and connect
 * the new one to the rest. Apart from the font, the properties kept in the bag go through the
 * table kPersisted. State shared by a thread's controls is reset with the first control and after
 * the last.
 */
#include "readerctl/control/Vidmora.h"

#include "platform/com/Font.h"
#include "platform/win/Warning.h"
#include "readerctl/browse/RawSearchState.h"
#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/calls/frmRQ9Listen.h"
#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/control/VidmoraIds.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/core/clsAudio.h"
#include "readerctl/display/ScreenLayout.h"
#include "readerctl/display/Snapshots.h"
#include "readerctl/unitlink/MobileCallRelays.h"
#include "readerctl/unitlink/frmWinsockFRM.h"

namespace mor::readerctl {

using com::Variant;

namespace {

// Twips of the designer at 15 to the pixel.
constexpr int Px(int twips) {
    // The division drops the remainder: 3528 twips are 235 pixels, not 235.2. A right edge is
    // therefore converted as a whole sum: 3528 + 375 gives 260, which leaves a width of 25.
    return twips / 15;
}

// A COLORREF holds blue in the high byte and red in the low one, so this is blue 255 with green
// and red at 128.
constexpr COLORREF kLightBlue = 0x00FF8080;

// Ties a name in the bag to the member that holds it. The default is a function, so each use makes
// a fresh Variant, and the type of that Variant is also the type the property starts with.
struct PersistedProperty {
    const char* name;
    Variant Vidmora::*slot;
    Variant (*defaultValue)();
};

// The bag's names in their order, with their defaults; "Font" (the ambient font) comes fourth.
const PersistedProperty kPersisted[] = {
    {"BackColor", &Vidmora::BackColor, [] { return Variant::Long(0); }},
    {"ForeColor", &Vidmora::ForeColor, [] { return Variant::Long(0); }},
    {"Enabled", &Vidmora::Enabled, [] { return Variant::Boolean(false); }},
    {"BackStyle", &Vidmora::BackStyle, [] { return Variant::Integer(0); }},
    {"BorderStyle", &Vidmora::BorderStyle, [] { return Variant::Integer(0); }},
    {"Filename", &Vidmora::Filename, [] { return Variant::String(" "); }},
    {"PlayCamera", &Vidmora::PlayCamera, [] { return Variant::Byte(0); }},
    {"PlaySpeed", &Vidmora::PlaySpeed, [] { return Variant::Byte(0); }},
    {"Viewport", &Vidmora::Viewport, [] { return Variant::Byte(1); }},
    {"FileSaveFolder", &Vidmora::FileSaveFolder, [] { return Variant::String(""); }},
    {"BusyConnecting", &Vidmora::BusyConnecting, [] { return Variant::Boolean(false); }},
    {"Multi_Screen_Mode", &Vidmora::Multi_Screen_Mode, [] { return Variant::Integer(1); }},
    {"Full_Screen_Mode", &Vidmora::Full_Screen_Mode, [] { return Variant::Integer(1); }},
    {"Search_Camera_Mask_16", &Vidmora::Search_Camera_Mask_16, [] { return Variant::Long(0); }},
    {"Search_Camera_Mask_32", &Vidmora::Search_Camera_Mask_32, [] { return Variant::Long(0); }},
    {"Search_Using_Time_And_Date_Range", &Vidmora::Search_Using_Time_And_Date_Range,
     [] { return Variant::Byte(1); }},
    {"Search_Text", &Vidmora::Search_Text, [] { return Variant::String("*"); }},
    {"Search_Results_Are_Available", &Vidmora::Search_Results_Are_Available,
     [] { return Variant::Byte(0); }},
    {"WaveletInfoEnable", &Vidmora::WaveletInfoEnable, [] { return Variant::Boolean(false); }},
    {"WaveletDisplayEnable", &Vidmora::WaveletDisplayEnable, [] { return Variant::Boolean(true); }},
};
// The font has no row in kPersisted. The loops over the bag handle it just before row 3,
// BackStyle, which keeps it fourth in the order; a row added or removed above that point moves the
// font with it.
constexpr size_t kFontPosition = 3;

// The display draws the viewport for a stored 1 only.
uint8_t ViewportFlag(const Variant& viewport) {
    // A value that does not convert to a byte counts as 0, and so does 2 or 255.
    const com::DispResult<uint8_t> flag = viewport.ToByte();
    return flag.ok() && flag.value() == 1 ? 1 : 0;
}

// The controls alive on this thread.
thread_local int t_threadControls = 0;

// Runs at both ends of a group of controls, so the first control of a new group does not start
// with what the last one of an earlier group left behind.
void ResetSharedState() {
    ResetLibraryState();
    ResetRawSearch();
    FirstCameraInCameraMap() = 0;
    HolderGlobals() = {};
}

} // namespace

Vidmora::ThreadControls::ThreadControls() {
    // The old count is tested: the first control sees 0 and resets, a second one sees 1 and leaves
    // the state the first is using alone.
    if (t_threadControls++ == 0) {
        ResetSharedState();
    }
}

Vidmora::ThreadControls::~ThreadControls() {
    // Here the new count is tested, so with two controls alive the first to go brings it to 1 and
    // resets nothing.
    if (--t_threadControls == 0) {
        ResetSharedState();
    }
}

Vidmora::Vidmora()
    : tmrUpdate(UserControl, 1), tmrTimeout(UserControl, 10000), tmrPTZ(UserControl, 250),
      tmrMenuBlockUpload(UserControl, 100), tmrUpdateAlarmMonitor(UserControl, 1),
      tmrTimeoutAlarmMonitor(UserControl, 10000), TmrTest(UserControl, 300),
      m_playback(std::make_unique<Playback>(*this)),
      m_link(std::make_shared<ControlLink>(ControlLink{this})) {
    SetInterface(BuildMembers(), VidmoraEventTable());
    // Rows are added in several places: here, in AttachDiskBrowse and once the steering exists.
    // The self-check therefore comes at the end of the constructor, and a new source of rows must
    // be added before it.
    m_commands.Add(CoreCommands());
    m_commands.Add(m_playback->Commands());
    m_commands.Add(DisplayCommands());
    m_commands.Add(SourceRows());
    m_commands.Add(ControlCommands());
    m_sourceHandlers.Add(m_playback->SourceCommands());
    AttachUnitLink();
    AttachSearches();
    AttachDatabases();
    AttachDiskBrowse();
    AttachDiskAndClip();
    AttachReplyHandlers();
    AttachAlarmMonitor();
    // The defaults must be in place before SetDisplay, which reads Viewport for the layout: its
    // default of 1 turns the flag on.
    for (const PersistedProperty& p : kPersisted) {
        this->*p.slot = p.defaultValue();
    }
    // No display given means the control's own ScreenLayout.
    SetDisplay(nullptr);
    Font = com::CreateStdFont();

    m_picture1.SetBackColor(0x00808080);
    m_picture1.SetForeColor(0);
    m_picture1.SetFont({"MS Sans Serif", 8.25, true});
    // The picture hands back references to the marks it makes. Their addresses are kept because
    // the steering is given these same four marks further down and works on them.
    Shape2 = &m_picture1.AddShape({.left = Px(1980),
                                   .top = Px(1770),
                                   .width = Px(720),
                                   .height = Px(570),
                                   .borderColor = 0x0000FFFF,
                                   .visible = false});
    lblSpeed =
        &m_picture1.AddLabel({.width = Px(240), .height = Px(225), .caption = "10", .bold = true});
    Shape1 = &m_picture1.AddShape({.width = Px(450),
                                   .height = Px(450),
                                   .shape = 1,
                                   .borderColor = 0x000000FF,
                                   .borderWidth = 4,
                                   .fillColor = 0x0000FF00,
                                   .filled = true});
    Line1 = &m_picture1.AddLine({.borderWidth = 5});
    tmrUpdate.onTimer = [this] { m_playback->EngineTick(); };

    // The camera-map menu; the items from mnuSeparator3 on are shown by the image menu.
    mnuCameraMap.name = "mnuCameraMap";
    mnuCameraMap.caption = "Cam To Window Mapping Menu";
    vb::VbMenuItem& set1 = mnuCameraMap.Add("mnuCamSet1", "Cameras(1-16)");
    vb::VbMenuItem& set2 = mnuCameraMap.Add("mnuCamSet2", "Cameras(17-32)");
    set2.visible = false;
    // Both submenus count from 0, so the second adds 16 for the title: mnuCam2(0) reads "Camera
    // 17" and mnuCam2(15) reads "Camera 32".
    for (int i = 0; i < 16; ++i) {
        set1.Add("mnuCam(" + std::to_string(i) + ")", DefaultCameraTitle(i));
        set2.Add("mnuCam2(" + std::to_string(i) + ")", DefaultCameraTitle(i + 16));
    }
    const char* const hidden[][2] = {
        {"mnuSeparator3", "-"},
        {"mnuZoomIn", "ZoomIn"},
        {"mnuZoomOut", "ZoomOut"},
        {"mnuSeparator1", "-"},
        {"mnuContrastAdd", "Contrast+"},
        {"mnuContrastSub", "Contrast-"},
        {"mnuIntensityAdd", "Intensity+"},
        {"mnuIntensityRed", "Intensity-"},
        {"mnuSeparator2", "-"},
        {"mnuEnhance", "Enhance"},
        {"mnuSharpen", "Sharpen"},
        {"mnuBlur", "Blur"},
        {"mnuSeparator4", "-"},
        {"mnuNormal", "Restore"},
        {"mnuRestoreAll", "Restore All"},
        {"mnuSeparator5", "-"},
        {"mnuAudio", "Play Audio "},
    };
    // A caption of "-" makes a separator. The items are made hidden but keep their names, by which
    // LoadMenuCaptions finds them later.
    for (const auto& item : hidden) {
        vb::VbMenuItem& made = std::string_view(item[1]) == "-"
                                   ? mnuCameraMap.AddSeparator(item[0])
                                   : mnuCameraMap.Add(item[0], item[1]);
        made.visible = false;
    }
    for (int i = 0; i < 32; ++i) {
        m_cameraTitles[i] = DefaultCameraTitle(i);
    }

    m_settings.onReport = [this](int16_t command, const std::string& str, int32_t v1, int32_t v2,
                                 int32_t v3) {
        GenericStringDataCommand(command, str, v1, v2, v3);
    };
    m_settings.createBroadcastListener = [this] { CreateBroadcastListener(); };
    m_settings.createCallListener = [this] { CreateCallListener(); };

    // Dome steering on the picture, the camera-map menu's items, and the dome console the
    // unit link takes dome messages from.
    m_steering =
        std::make_unique<PtzSteering>(*this, SteeringMarks{Line1, Shape1, lblSpeed, Shape2});
    m_commands.Add(m_steering->Commands());
    m_steering->PanTiltZoom();
    m_imageMenu = std::make_unique<ImageMenu>(*this, mnuCameraMap);
    m_pictureMouse = std::make_unique<PictureMouse>(*this, *m_steering, *m_imageMenu, mnuCameraMap);
    // The mouse handler has no way to pass an error on, so a camera that playback refuses ends as
    // a warning here.
    m_pictureMouse->setPlayCamera = [this](int32_t camera) {
        if (Result<void> shown = m_playback->SetPlayCamera(camera); !shown) {
            win::ReportWarning("Vidmora: " + shown.error().message);
        }
    };
    VidmoraStudio = std::make_unique<frmVidmoraStudio>(*this);
    // Findings are only reported; the control is still built and its commands stay in use.
    for (const std::string& finding : m_commands.SelfCheck()) {
        win::ReportWarning("Vidmora: the command table: " + finding);
    }
    for (const std::string& finding : m_sourceHandlers.SelfCheck()) {
        win::ReportWarning("Vidmora: the source handlers: " + finding);
    }
}

Vidmora::~Vidmora() {
    // Does nothing if the container has already ended the control, since Terminate runs its steps
    // once only.
    Terminate();
}

// The result is an untyped pointer, so each cast has to pick the base that belongs to the
// interface asked for; a plain this could point to the wrong part of the object. Other identifiers
// are left to the base class.
void* Vidmora::QueryInterface(const com::IID& iid) {
    if (iid == IID__Vidmora) {
        return static_cast<com::IDispatch*>(this);
    }
    if (iid == CellProbe::kIid) {
        return static_cast<CellProbe*>(this);
    }
    return ControlObject::QueryInterface(iid);
}

bool Vidmora::CreateControlWindow(CWnd* site, const com::ControlRect& rect) {
    // Both pictures are children of this window, so if it cannot be made neither of them is tried
    // and the caller gets false.
    if (!UserControl.Create(site, 0, CRect(rect.left, rect.top, rect.right, rect.bottom))) {
        return false;
    }
    m_picture1.Create(&UserControl, 1, CRect(0, 0, Px(3375), Px(2895)));
    m_picture2.Create(&UserControl, 2, CRect(Px(3528), Px(1185), Px(3528 + 375), Px(1185 + 405)),
                      false);
    return true;
}

void Vidmora::SetObjectRect(const com::ControlRect& rect) {
    if (UserControl.GetSafeHwnd()) {
        UserControl.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
    }
}

CWnd* Vidmora::GetControlWindow() {
    return UserControl.GetSafeHwnd() ? &UserControl : nullptr;
}

std::string Vidmora::DefaultCameraTitle(int camera) const {
    // Cameras count from 0 inside and from 1 on the screen: 0 gives "Camera 1" and 31 gives
    // "Camera 32".
    return "Camera " + std::to_string(camera + 1);
}

// Puts the parts the constructor made into their starting state. It relies on the display, the
// unit link, playback and the steering being there already.
void Vidmora::Initialize() {
    LoadMenuCaptions();
    m_display->SetAdjustedDrawMask(0);
    m_unitLink->CreateAddressBook();
    mnuCameraMap.visible = false; // a pop-up only
    InitArrays();
    m_playback->ResetForInitialize();
    PasswordDigest = 0;
    for (int i = 0; i < 32; ++i) {
        m_cameraTitles[i] = DefaultCameraTitle(i);
    }
    // This is a copy; the change to it takes effect only with SetSource, and the other fields go
    // back as they were.
    SourceState source = Source();
    source.diskMap = DiskMapSource::None;
    SetSource(source);
    VideoStandard = 10;
    m_display->ShowLayout(30);
    UnitRequests& requests = m_unitLink->Requests();
    requests.Set(RequestFlag::CameraTitles102);
    requests.Clear(RequestFlag::CameraMask106);
    requests.DiskMapWanted = false;
    m_unitLink->ResetOptions();
    tmrUpdate.SetInterval(5);
    m_display->SetDisplayFormat(m_picture1.BitsPerPixel());
    m_picture1.SetBackColor(kLightBlue);
    m_steering->ResetPtzSteering();
    requests.AlarmSearch = false;
    ResetContainerSearchForInitialize();
    // These two go through AssignProperty, not a plain assignment, so that the change is also
    // announced by PropertyChanged.
    AssignProperty("WaveletInfoEnable", WaveletInfoEnable, Variant::Boolean(false));
    AssignProperty("WaveletDisplayEnable", WaveletDisplayEnable, Variant::Boolean(true));
    CreateAudio();
    Tables().SelectedCamera = -1;
    // Turned on last, so that the engine's ticks find the layout, the display format and the audio
    // already set up.
    tmrUpdate.SetEnabled(true);
}

// Gives a control with no stored properties its values. The slots are written directly, so no
// change is announced, and the layout's viewport is set to 1 by hand to agree with the table's
// default.
void Vidmora::InitProperties() {
    SourceState source = Source();
    source.kind = SourceKind::RawFile;
    source.open = false;
    source.isPal = true;
    SetSource(source);
    m_display->Layout().SingleView = 0;
    for (const PersistedProperty& p : kPersisted) {
        this->*p.slot = p.defaultValue();
    }
    m_display->Layout().Viewport = 1;
    // A clone, so a later change to the control's font does not alter the container's ambient one.
    Font = com::CloneFont(AmbientFont());
}

void Vidmora::ReadProperties(const com::PropertyBag& bag) {
    for (size_t i = 0; i < std::size(kPersisted); ++i) {
        if (i == kFontPosition) {
            std::shared_ptr<com::IFontDisp> font =
                com::FontOf(bag.ReadProperty("Font", Variant::Object(AmbientFont())));
            // An entry that holds no font object still leaves the control with a font: a clone of
            // the ambient one.
            Font = font ? font : com::CloneFont(AmbientFont());
        }
        const PersistedProperty& p = kPersisted[i];
        this->*p.slot = bag.ReadProperty(p.name, p.defaultValue());
    }
    // The layout keeps its own flag and does not look at the property, so it has to be brought up
    // to date after the load.
    m_display->Layout().Viewport = ViewportFlag(Viewport);
}

// Hands the bag each value together with the default that ReadProperties falls back on. Both sides
// must take it from the same table: if the bag leaves out a value equal to its default, a
// different default on reading would bring back another value.
void Vidmora::WriteProperties(com::PropertyBag& bag) {
    for (size_t i = 0; i < std::size(kPersisted); ++i) {
        if (i == kFontPosition) {
            bag.WriteProperty("Font", Variant::Object(Font), Variant::Object(AmbientFont()));
        }
        const PersistedProperty& p = kPersisted[i];
        bag.WriteProperty(p.name, this->*p.slot, p.defaultValue());
    }
}

void Vidmora::Terminate() {
    if (m_terminated) {
        return;
    }
    // Set before anything is closed: a call that comes back here from a closing window returns at
    // once, and OpenMemberWindow opens nothing more.
    m_terminated = true;
    // A clip under way ends with its whole blocks while the container still hears its end.
    if (m_clip) {
        m_clip->LinkEnded();
        m_clip->CloseClipFile();
    }
    // The text log goes first, while it can still hand its place to the container.
    if (m_diskBrowse) {
        m_diskBrowse->UnloadAtmTextLog();
    }
    // So does the image log; the print preview goes with it.
    if (auto* imageLog = dynamic_cast<frmImageLog*>(m_playback->Mobile().ImageLog())) {
        // The cast gives null when there is no image log or it is of another kind, and then there
        // is nothing to unload.
        imageLog->Unload();
    }
    m_imageLogEvents->UnloadPrintPreview();
    tmrUpdate.SetEnabled(false);
    // A server-mode play loop running under this call ends after its field.
    m_playback->EndSourceGeneration();
    // Every member window closes with the control, so none calls it once it is gone.
    m_link->control = nullptr;
    // The map is emptied into a local one first. If closing a window leads to CloseMemberWindow,
    // that call finds no entry and cannot erase the one this loop stands on.
    auto windows = std::move(m_memberWindows);
    for (auto& [name, window] : windows) {
        // Dropped first, so that closing the window does not run a callback into the control, such
        // as the one CreateCallListener sets.
        window->onUnload = nullptr;
        window->Unload();
    }
    // The alarm log goes with the control: it saves its place and closes the monitor.
    m_alarmForms->UnloadLog();
    m_unitLink->ReleaseAddressBook();
    LibraryAudio::Release();
    m_playback->CloseRawFile();
    // The remaining timers; tmrUpdate was stopped above, before playback was brought to its end.
    for (vb::VbTimer* timer : {&tmrTimeout, &tmrPTZ, &tmrMenuBlockUpload, &tmrUpdateAlarmMonitor,
                               &tmrTimeoutAlarmMonitor, &TmrTest}) {
        timer->SetEnabled(false);
    }
    ControlObject::Terminate();
}

void Vidmora::InitArrays() {
    m_display->InitArrays();
}

void Vidmora::CreateAudio() {
    LibraryAudio::Create(*this);
}

void Vidmora::LoadMenuCaptions() {
    // A name the menu does not have is passed over in silence, so the names here must match those
    // given in the constructor letter for letter.
    auto set = [this](const char* name, const std::string& caption) {
        if (vb::VbMenuItem* item = mnuCameraMap.Find(name)) {
            item->caption = caption;
        }
    };
    mnuCameraMap.caption = "Cam To Window Mapping Menu";
    set("mnuCamSet1", "Cameras(1-16)");
    set("mnuCamSet2", "Cameras(17-32)");
    for (int i = 0; i < 16; ++i) {
        set(("mnuCam(" + std::to_string(i) + ")").c_str(), DefaultCameraTitle(i));
        set(("mnuCam2(" + std::to_string(i) + ")").c_str(), DefaultCameraTitle(i + 16));
    }
    set("mnuZoomIn", GetResText(TextId::ZoomInTool));
    set("mnuZoomOut", GetResText(TextId::ZoomOutTool));
    set("mnuContrastAdd", GetResText(TextId::Contrast) + "+");
    set("mnuContrastSub", GetResText(TextId::Contrast) + "-");
    set("mnuIntensityAdd", GetResText(TextId::Intensity) + "+");
    set("mnuIntensityRed", GetResText(TextId::Intensity) + "-");
    set("mnuEnhance", GetResText(TextId::Enhance));
    set("mnuSharpen", GetResText(TextId::Sharpen));
    set("mnuBlur", GetResText(TextId::Blur));
    set("mnuNormal", GetResText(TextId::Restore));
    set("mnuRestoreAll", GetResText(TextId::RestoreAll));
    set("mnuAudio", GetResText(TextId::PlayAudio) + " ");
}

void Vidmora::ResetPlayState() {
    for (int i = 0; i < 32; ++i) {
        m_cameraTitles[i] = DefaultCameraTitle(i);
    }
    m_playback->ResetPlayState();
}

// Lists the cells now shown, with their place, size and camera. In the single view only cell 0 is
// returned, whatever the layout's cell count is.
std::vector<CellRect> Vidmora::CellRects() {
    const ScreenLayoutState& layout = m_display->Layout();
    const int32_t w = layout.ShownWidth();
    const int32_t h = layout.ShownHeight();
    const int32_t count = layout.SingleView == 1 ? 1 : layout.CellCount;
    std::vector<CellRect> rects;
    // The second test guards against a cell count greater than the number of cells the layout
    // really holds.
    for (int32_t i = 0; i < count && size_t(i) < layout.Cells.size(); ++i) {
        const ScreenCell& cell = layout.Cells[size_t(i)];
        // The large cell of layout 40 is three cells wide and as high as three with labels.
        const bool big = layout.ScreenMode == 40 && layout.SingleView != 1 && i == 7;
        // The single view shows the play camera.
        const com::DispResult<int32_t> playCamera = PlayCamera.ToLong();
        // If PlayCamera does not convert to a number, the single view falls back on the camera of
        // its cell.
        const int32_t camera =
            layout.SingleView == 1 && playCamera.ok() ? playCamera.value() : cell.Camera;
        // With cells of 100 by 80, the large one comes out as 300 by 270: three heights of 80 and
        // 30 more.
        rects.push_back({i, camera, cell.Left, cell.Top, big ? 3 * w : w, big ? 3 * h + 30 : h});
    }
    return rects;
}

void Vidmora::SetDisplay(std::unique_ptr<DisplayService> display) {
    m_display = display ? std::move(display) : std::make_unique<ScreenLayout>(*this);
    // The layout only points at playback's block. The new display starts without that pointer and
    // without the viewport flag, so both are set at each replacement, and playback must exist
    // before the first.
    m_display->Layout().BlockInHand = &m_playback->Block;
    m_display->Layout().Viewport = ViewportFlag(Viewport);
}

void Vidmora::SetControlSize(int32_t widthPx, int32_t heightPx) {
    // The container makes its site the control's size; one that keeps its own size leaves the
    // control's window to be sized alone.
    if (com::IControlSite* site = Site()) {
        site->RequestSize(widthPx, heightPx);
    }
    if (!UserControl.GetSafeHwnd()) {
        return;
    }
    CRect rect;
    UserControl.GetWindowRect(&rect);
    // The site may have resized the window during RequestSize; with the size already right there
    // is nothing left to move.
    if (rect.Width() == widthPx && rect.Height() == heightPx) {
        return;
    }
    // GetWindowRect gives screen coordinates, while MoveWindow takes those of the parent for a
    // child window. Without the conversion the control would jump away from its place whenever the
    // parent is not at the screen's corner.
    if (CWnd* parent = UserControl.GetParent()) {
        parent->ScreenToClient(&rect);
    }
    UserControl.MoveWindow(rect.left, rect.top, widthPx, heightPx);
}

// Replaces the link, or makes the control's own when given null. The old link is told of its end
// and loses its handlers before the reply objects are destroyed, so it is not left pointing at
// them; the attach calls below then serve the new link.
void Vidmora::SetUnitLink(std::unique_ptr<UnitLinkService> unitLink) {
    if (readerctl::UnitLink* link = Link()) {
        link->ReplyHandlers().LinkEnded(); // the old link's clip ends with it
        link->SetReplyHandlers(nullptr);
    }
    m_unitReplies.reset();
    m_diskReplies.reset();
    m_clip.reset();
    m_unitLink = unitLink ? std::move(unitLink) : std::make_unique<readerctl::UnitLink>(*this);
    AttachDiskAndClip();
    if (readerctl::UnitLink* link = Link()) {
        link->SetNeighbours(m_linkNeighbours.get());
    }
    AttachReplyHandlers();
    // The steering is made late in the constructor, so a link set before that has none to inform.
    if (m_steering) {
        m_steering->PanTiltZoom();
    }
}

// Finds a timer by its exact name, upper and lower case included; an unknown name gives null.
vb::VbTimer* Vidmora::Timer(std::string_view name) {
    const std::pair<const char*, vb::VbTimer*> timers[] = {
        {"tmrUpdate", &tmrUpdate},
        {"tmrTimeout", &tmrTimeout},
        {"tmrPTZ", &tmrPTZ},
        {"tmrMenuBlockUpload", &tmrMenuBlockUpload},
        {"tmrUpdateAlarmMonitor", &tmrUpdateAlarmMonitor},
        {"tmrTimeoutAlarmMonitor", &tmrTimeoutAlarmMonitor},
        {"TmrTest", &TmrTest},
    };
    for (const auto& [timerName, timer] : timers) {
        if (name == timerName) {
            return timer;
        }
    }
    return nullptr;
}

// Knows only the names in kPersisted. Others, "Font" among them, give an empty Variant.
com::Variant Vidmora::StoredProperty(std::string_view name) const {
    for (const PersistedProperty& p : kPersisted) {
        if (name == p.name) {
            return this->*p.slot;
        }
    }
    return Variant();
}

bool Vidmora::SetStoredProperty(std::string_view name, com::Variant value) {
    for (const PersistedProperty& p : kPersisted) {
        if (name == p.name) {
            // The value is stored in the type it comes in, with no conversion. Setters made by
            // Stored convert to whatever type the slot holds, so a caller should pass the type of
            // the table's default.
            AssignProperty(p.name, this->*p.slot, std::move(value));
            return true;
        }
    }
    return false;
}

// Keeps one window for each class name: a second call returns the one already open. Null means the
// control has ended, so callers have to test for it.
std::shared_ptr<MemberWindow> Vidmora::OpenMemberWindow(const std::string& className) {
    if (m_terminated) {
        return nullptr;
    }
    auto found = m_memberWindows.find(className);
    if (found != m_memberWindows.end()) {
        return found->second;
    }
    auto window = std::make_shared<MemberWindow>(className, m_link);
    window->Load(UserControl.GetSafeHwnd() ? &UserControl : nullptr);
    m_memberWindows[className] = window;
    return window;
}

void Vidmora::CloseMemberWindow(const std::string& className) {
    // These forms are held by disk browsing and the searches, not only by the map, so they are
    // closed through their owners first. The lookup below still runs for them.
    if (className == frmDiskView::kName && m_diskBrowse) {
        m_diskBrowse->UnloadDiskView();
    }
    if (className == frmATMText::kName && m_diskBrowse) {
        m_diskBrowse->UnloadAtmTextLog();
    }
    if (className == "frmEventSearchProgress" && m_searches) {
        m_searches->CloseUnitSearchProgress();
    }
    auto found = m_memberWindows.find(className);
    if (found == m_memberWindows.end()) {
        return;
    }
    std::shared_ptr<MemberWindow> window = found->second;
    // Taken out of the map before it is unloaded, so a callback that looks for the window finds it
    // gone. The local pointer keeps the object alive until Unload returns.
    m_memberWindows.erase(found);
    window->Unload();
}

std::shared_ptr<MemberWindow> Vidmora::FindMemberWindow(const std::string& className) const {
    auto found = m_memberWindows.find(className);
    return found == m_memberWindows.end() ? nullptr : found->second;
}

// Gives disk browsing its access to the control as a set of callbacks. They look up the link and
// the windows when they are called, so they go on working after SetUnitLink has replaced the link.
void Vidmora::AttachDiskBrowse() {
    DiskBrowseHooks hooks;
    hooks.custom = [this](int16_t command, int32_t param1, int32_t param2) {
        return Custom(command, param1, param2);
    };
    hooks.stopPlay = [this] { m_playback->Stop_Play(); };
    hooks.closeRecordedFile = [this] { m_playback->CloseRawFile(); };
    hooks.fileMiniHeaders = [this] { return &m_playback->MiniHeaderBuffer; };
    hooks.saveFile.cameraTitleBytes = [this] {
        readerctl::UnitLink* link = Link();
        return link ? link->LinkFlags().cameraTitleBytes : std::vector<uint8_t>{};
    };
    hooks.saveFile.callBadge = [this] {
        readerctl::UnitLink* link = Link();
        return link ? link->LinkFlags().callBadgeID : std::string();
    };
    hooks.positionPlayAtField = [this](int32_t block, int32_t field, int32_t spare,
                                       int16_t camera) {
        // Playback moves to the exact field first, and then the search results are told of the
        // same position.
        m_playback->JumpTo(block, field, Playback::JumpKind::ExactField);
        m_searches->SearchResults_PositionPlayPointer(block, field, spare, camera);
    };
    hooks.containerWindow = [this]() -> CWnd* {
        return UserControl.GetSafeHwnd() ? UserControl.GetTopLevelParent() : nullptr;
    };
    hooks.playCamera = [this](uint8_t camera) { (void)m_playback->SetPlayCamera(camera); };
    auto browse = std::make_unique<DiskBrowse>(*this, std::move(hooks));
    // Only a plain pointer is kept, because the object itself passes to playback below. Its
    // commands are added before that move, while the local pointer still holds it.
    m_diskBrowse = browse.get();
    m_commands.Add(browse->Commands());
    m_playback->SetBrowseWindows(std::move(browse));
}

void Vidmora::CreateCallListener() {
    // The old listener goes before its window. When the window then unloads, its callback resets
    // an already empty pointer, which does no harm.
    m_callListener.reset();
    CloseMemberWindow("frmRQ9Listen");
    std::shared_ptr<MemberWindow> window = OpenMemberWindow("frmRQ9Listen");
    if (!window) {
        return;
    }
    // The listening socket lives as long as its hidden window.
    m_callListener = std::make_unique<frmRQ9Listen>(m_settings.Bandwidth.Rq9Callers);
    // The request number is passed by reference through to the relays, so a change they make to it
    // reaches the listener.
    m_callListener->onCallReceived = [this](int32_t& requestID) {
        if (readerctl::UnitLink* link = Link()) {
            link->Relays().CallReceived(requestID);
        }
    };
    // Ties the listener to the window from the other side: whatever closes the window also ends
    // the listening.
    window->onUnload = [this] { m_callListener.reset(); };
}

void Vidmora::CreateBroadcastListener() {
    // Closing first forces a new window; without it OpenMemberWindow would hand back the one
    // already there.
    CloseMemberWindow("frmRQ9Broadcast");
    OpenMemberWindow("frmRQ9Broadcast");
    // The announcement and discovery windows that hear the units.
    if (readerctl::UnitLink* link = Link()) {
        link->CreateBroadcastListeners();
    }
}

com::MemberInfo Vidmora::Stored(com::DISPID id, const char* name, com::VarType type,
                                Variant Vidmora::*slot) {
    // Makes a property whose getter converts the slot to the declared type and whose setter
    // converts to the type the slot holds now. The two may differ, since the declared type is
    // passed in separately.
    return com::Property(
        id, name, type, [this, slot, type] { return (this->*slot).ChangeType(type).value(); },
        [this, slot, name](const Variant& value) -> com::DispStatus {
            // Kept in the bag's type: a value that does not fit is refused.
            com::DispResult<Variant> kept = value.ChangeType((this->*slot).ValueType());
            // The slot is untouched at this point, so a refused value leaves the old one in force
            // and the container gets the conversion's error.
            if (!kept.ok()) {
                return kept.error();
            }
            AssignProperty(name, this->*slot, std::move(kept).value());
            return {};
        });
}

// Picks the error for a property that cannot be set: one code while the container is running,
// another while it is in design mode.
com::DispStatus Vidmora::RefuseSet() const {
    return com::MakeDispError(AmbientUserMode() ? com::kErrSetNotSupportedAtRunTime
                                                : com::kErrSetNotPermitted);
}

void Vidmora::AssignProperty(const char* name, Variant& slot, Variant value) {
    // Stored before the change is announced, so whoever reads the property in answer to
    // PropertyChanged gets the new value.
    slot = std::move(value);
    PropertyChanged(name);
}

} // namespace mor::readerctl
