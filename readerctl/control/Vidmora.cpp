#include "readerctl/control/Vidmora.h"

#include "platform/base/Format.h"
#include "platform/com/Font.h"
#include "platform/win/Warning.h"
#include "readerctl/control/SharedTables.h"
#include "readerctl/control/UserTexts.h"
#include "readerctl/control/VidmoraIds.h"
#include "readerctl/control/clsAudio.h"

namespace mor::readerctl {

using com::Variant;

LibraryState& Library() {
    thread_local LibraryState state;
    return state;
}

namespace {

// Twips of the designer at 15 to the pixel.
constexpr int Px(int twips) {
    return twips / 15;
}

constexpr COLORREF kLightBlue = 0x00FF8080;
constexpr COLORREF kSteeringLineColour = 0x0000FFFF;
constexpr com::DISPID kRecordingError = 24;
constexpr com::DISPID kGenericStringDataCommand = 2;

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
constexpr size_t kFontPosition = 3;

} // namespace

Vidmora::Vidmora()
    : tmrUpdate(UserControl, 1), tmrTimeout(UserControl, 10000), tmrPTZ(UserControl, 250),
      tmrMenuBlockUpload(UserControl, 100), tmrUpdateAlarmMonitor(UserControl, 1),
      tmrTimeoutAlarmMonitor(UserControl, 10000), TmrTest(UserControl, 300),
      m_link(std::make_shared<ControlLink>(ControlLink{this})) {
    SetInterface(BuildMembers(), VidmoraEvents());
    for (const PersistedProperty& p : kPersisted) {
        this->*p.slot = p.defaultValue();
    }
    Font = com::CreateStdFont();

    Picture1.SetBackColor(0x00808080);
    Picture1.SetForeColor(0);
    Picture1.SetFont({"MS Sans Serif", 8.25, true});
    Shape2 = &Picture1.AddShape({.left = Px(1980),
                                 .top = Px(1770),
                                 .width = Px(720),
                                 .height = Px(570),
                                 .borderColor = 0x0000FFFF,
                                 .visible = false});
    lblSpeed =
        &Picture1.AddLabel({.width = Px(240), .height = Px(225), .caption = "10", .bold = true});
    Shape1 = &Picture1.AddShape({.width = Px(450),
                                 .height = Px(450),
                                 .shape = 1,
                                 .borderColor = 0x000000FF,
                                 .borderWidth = 4,
                                 .fillColor = 0x0000FF00,
                                 .filled = true});
    Line1 = &Picture1.AddLine({.borderWidth = 5});
    tmrUpdate.onTimer = [this] {
        if (engineTick) {
            engineTick();
        }
    };

    // The camera-map menu; the items from mnuSeparator3 on are shown by the image menu.
    mnuCameraMap.name = "mnuCameraMap";
    mnuCameraMap.caption = "Cam To Window Mapping Menu";
    vb::VbMenuItem& set1 = mnuCameraMap.Add("mnuCamSet1", "Cameras(1-16)");
    vb::VbMenuItem& set2 = mnuCameraMap.Add("mnuCamSet2", "Cameras(17-32)");
    set2.visible = false;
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
    for (const auto& item : hidden) {
        vb::VbMenuItem& made = std::string_view(item[1]) == "-"
                                   ? mnuCameraMap.AddSeparator(item[0])
                                   : mnuCameraMap.Add(item[0], item[1]);
        made.visible = false;
    }
    for (int i = 0; i < 32; ++i) {
        CameraTitles[i] = DefaultCameraTitle(i);
    }
    CellOfCamera.fill(99);

    Settings.onReport = [this](int16_t command, const std::string& str, int32_t v1, int32_t v2,
                               int32_t v3) {
        RaiseGenericStringDataCommand(command, str, v1, v2, v3);
    };
    Settings.createBroadcastListener = [this] { CreateBroadcastListener(); };
    Settings.createCallListener = [this] { CreateCallListener(); };
}

Vidmora::~Vidmora() {
    Terminate();
}

void* Vidmora::QueryInterface(const com::IID& iid) {
    if (iid == IID__Vidmora) {
        return static_cast<com::IDispatch*>(this);
    }
    return ControlObject::QueryInterface(iid);
}

bool Vidmora::CreateControlWindow(CWnd* site, const com::ControlRect& rect) {
    if (!UserControl.Create(site, 0, CRect(rect.left, rect.top, rect.right, rect.bottom))) {
        return false;
    }
    Picture1.Create(&UserControl, 1, CRect(0, 0, Px(3375), Px(2895)));
    Picture2.Create(&UserControl, 2, CRect(Px(3528), Px(1185), Px(3528 + 375), Px(1185 + 405)),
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
    return "Camera " + std::to_string(camera + 1);
}

void Vidmora::Initialize() {
    LibraryState& lib = Library();
    LoadMenuCaptions();
    lib.AdjustedDrawMask = 0;
    if (createAddressBook) {
        createAddressBook();
    }
    mnuCameraMap.visible = false; // a pop-up only
    InitArrays();
    lib.CustomCameraMask16 = 0xFFFF;
    lib.CustomCameraMask32 = 0xFFFF;
    lib.CustomCameraMask = false;
    PasswordDigest = 0;
    for (int i = 0; i < 32; ++i) {
        CameraTitles[i] = DefaultCameraTitle(i);
    }
    lib.FastPlay = 0;
    lib.DatedRq9Database = false;
    lib.DiskMapSource = 0;
    VideoStandard = 10;
    lib.CacheSlot = 0;
    if (layOutScreens) {
        layOutScreens(30);
    }
    CameraTitlesRequest = true;
    CameraMaskRequest = false;
    DiskMapWanted = false;
    lib.LiveMode = false;
    lib.ConnectionRole = 0;
    lib.RecordDatabaseName.clear();
    lib.AlarmImageCounts = {5, 10, 5};
    lib.AutoDisconnect = true;
    lib.CurrentDisk = 0;
    lib.SlowLink = true;
    lib.EngineBaseInterval = 5;
    lib.EngineExtraInterval = 0;
    lib.UseExtraInterval = true;
    tmrUpdate.SetInterval(5);
    lib.DisplayBitsPerPixel = static_cast<uint8_t>(Picture1.BitsPerPixel());
    switch (lib.DisplayBitsPerPixel) {
    case 16:
        lib.DisplayBytesPerPixel = 2;
        break;
    case 24:
        lib.DisplayBytesPerPixel = 3;
        break;
    case 32:
        lib.DisplayBytesPerPixel = 4;
        break;
    default:
        break; // left as it was; the field drawing copes with 0
    }
    Picture1.SetBackColor(kLightBlue);
    ResetPtzSteering();
    lib.SiteCameraMask16 = 0xFFFF;
    lib.SiteCameraMask32 = 0xFFFF;
    AlarmSearchRequest = false;
    AssignProperty("WaveletInfoEnable", WaveletInfoEnable, Variant::Boolean(false));
    AssignProperty("WaveletDisplayEnable", WaveletDisplayEnable, Variant::Boolean(true));
    CreateAudio();
    lib.AudioAvailable = lib.Audio != nullptr;
    Tables().SelectedCamera = -1;
    lib.DiscoveryPending = true;
    tmrUpdate.SetEnabled(true);
}

void Vidmora::InitProperties() {
    LibraryState& lib = Library();
    lib.SourceKind = 0;
    lib.SourceOpen = false;
    lib.IsPal = true;
    SingleView = 0;
    for (const PersistedProperty& p : kPersisted) {
        this->*p.slot = p.defaultValue();
    }
    Font = com::CloneFont(AmbientFont());
}

void Vidmora::ReadProperties(const com::PropertyBag& bag) {
    for (size_t i = 0; i < std::size(kPersisted); ++i) {
        if (i == kFontPosition) {
            std::shared_ptr<com::IFontDisp> font =
                com::FontOf(bag.ReadProperty("Font", Variant::Object(AmbientFont())));
            Font = font ? font : com::CloneFont(AmbientFont());
        }
        const PersistedProperty& p = kPersisted[i];
        this->*p.slot = bag.ReadProperty(p.name, p.defaultValue());
    }
}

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
    m_terminated = true;
    tmrUpdate.SetEnabled(false);
    // Every member window closes with the control, so none calls it once it is gone.
    m_link->control = nullptr;
    auto windows = std::move(m_memberWindows);
    for (auto& [name, window] : windows) {
        window->onUnload = nullptr;
        window->Unload();
    }
    if (releaseAddressBook) {
        releaseAddressBook();
    }
    LibraryState& lib = Library();
    if (lib.Audio) {
        lib.Audio->Terminate_Audio();
        lib.Audio.reset();
    }
    CloseRawFile();
    if (closeRecordedFile) {
        closeRecordedFile();
    }
    for (vb::VbTimer* timer : {&tmrTimeout, &tmrPTZ, &tmrMenuBlockUpload, &tmrUpdateAlarmMonitor,
                               &tmrTimeoutAlarmMonitor, &TmrTest}) {
        timer->SetEnabled(false);
    }
    ControlObject::Terminate();
}

void Vidmora::InitArrays() {
    auto& map = Library().CamMap;
    map[0] = {1, 2, 3, 4, 5, 6, 7, 0, 0};
    for (int j = 1; j <= 8; ++j) {
        map[j].assign(5, 0);
        for (int k = 0; k < 4; ++k) {
            map[j][k] = static_cast<uint8_t>(4 * (j - 1) + k);
        }
    }
    map[9].assign(17, 0);
    map[10].assign(17, 0);
    for (int k = 0; k < 16; ++k) {
        map[9][k] = static_cast<uint8_t>(k);
        map[10][k] = static_cast<uint8_t>(k + 16);
    }
}

void Vidmora::CreateAudio() {
    LibraryState& lib = Library();
    auto audio = std::make_shared<clsAudio>();
    if (audio->Initialize_Audio() != 0) {
        const AudioError& error = audio->RaisedError();
        win::ReportWarning(Format("audio: error %d in %s: %s", error.number, error.source.c_str(),
                                  error.description.c_str()));
        lib.Audio.reset();
        RaiseRecordingError(100, GetResText(6390));
        return;
    }
    audio->SetNumberOfBuffers(5);
    lib.Audio = std::move(audio);
}

void Vidmora::LoadMenuCaptions() {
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
    set("mnuZoomIn", GetResText(6398));
    set("mnuZoomOut", GetResText(6399));
    set("mnuContrastAdd", GetResText(6297) + "+");
    set("mnuContrastSub", GetResText(6297) + "-");
    set("mnuIntensityAdd", GetResText(6308) + "+");
    set("mnuIntensityRed", GetResText(6308) + "-");
    set("mnuEnhance", GetResText(6354));
    set("mnuSharpen", GetResText(6325));
    set("mnuBlur", GetResText(6343));
    set("mnuNormal", GetResText(6376));
    set("mnuRestoreAll", GetResText(6377));
    set("mnuAudio", GetResText(6365) + " ");
}

void Vidmora::ResetPlayState() {
    LibraryState& lib = Library();
    for (int i = 0; i < 32; ++i) {
        CameraTitles[i] = DefaultCameraTitle(i);
    }
    lib.SourceOpen = false;
    lib.BlockCount = 0;
    lib.CurrentBlock = 0;
    lib.FieldIndex = 0;
    lib.ServerPlayStop = false;
    lib.FieldReaderProgress = 0;
}

void Vidmora::ResetPtzSteering() {
    Line1->visible = false;
    Shape1->visible = false;
    lblSpeed->visible = false;
    Line1->borderColor = kSteeringLineColour;
    PtzSteeringReady = true;
    const LibraryState& lib = Library();
    tmrPTZ.SetEnabled(lib.ConnectionRole == 0 && lib.LiveMode);
    Picture1.Refresh();
}

void Vidmora::RaiseGenericStringDataCommand(int16_t command, const std::string& str, int32_t val1,
                                            int32_t val2, int32_t val3) {
    Variant args[] = {Variant::Integer(command), Variant::String(str), Variant::Long(val1),
                      Variant::Long(val2), Variant::Long(val3)};
    RaiseEvent(kGenericStringDataCommand, args);
}

void Vidmora::RaiseRecordingError(int16_t number, const std::string& message) {
    Variant args[] = {Variant::Integer(number), Variant::String(message)};
    RaiseEvent(kRecordingError, args);
}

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
    auto found = m_memberWindows.find(className);
    if (found == m_memberWindows.end()) {
        return;
    }
    std::shared_ptr<MemberWindow> window = found->second;
    m_memberWindows.erase(found);
    window->Unload();
}

std::shared_ptr<MemberWindow> Vidmora::FindMemberWindow(const std::string& className) const {
    auto found = m_memberWindows.find(className);
    return found == m_memberWindows.end() ? nullptr : found->second;
}

void Vidmora::CreateCallListener() {
    CloseMemberWindow("frmRQ9Listen");
    OpenMemberWindow("frmRQ9Listen");
}

void Vidmora::CreateBroadcastListener() {
    CloseMemberWindow("frmRQ9Broadcast");
    OpenMemberWindow("frmRQ9Broadcast");
}

com::MemberInfo Vidmora::Stored(com::DISPID id, const char* name, com::VarType type,
                                Variant Vidmora::*slot) {
    return com::Property(
        id, name, type, [this, slot, type] { return (this->*slot).ChangeType(type).value(); },
        [this, slot, name](const Variant& value) -> com::DispStatus {
            // Kept in the bag's type: a value that does not fit is refused.
            com::DispResult<Variant> kept = value.ChangeType((this->*slot).ValueType());
            if (!kept.ok()) {
                return kept.error();
            }
            AssignProperty(name, this->*slot, std::move(kept).value());
            return {};
        });
}

com::DispStatus Vidmora::RefuseSet() const {
    return com::MakeDispError(AmbientUserMode() ? com::kErrSetNotSupportedAtRunTime
                                                : com::kErrSetNotPermitted);
}

void Vidmora::AssignProperty(const char* name, Variant& slot, Variant value) {
    slot = std::move(value);
    PropertyChanged(name);
}

} // namespace mor::readerctl
