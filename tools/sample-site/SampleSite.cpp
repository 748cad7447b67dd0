#include "tools/sample-site/SampleSite.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "console/site/CTimeofDaySchedule.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/Prompts.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"
#include "tools/sample-site/SamplePictures.h"

#include <initializer_list>
#include <system_error>
#include <type_traits>

namespace samplesite {
namespace {

constexpr const char* kOperatorPrivileges[] = {
    "Activity Log",   "Alarm Responses", "Capture Button", "Events Button",
    "Monitor Button", "Maps Button",     "View Button",
};

// Type tags of the site classes.
constexpr uint8_t kMonitorTag = 1;
constexpr uint8_t kRecorderTag = 2;
constexpr uint8_t kMapIconTag = 3;
constexpr uint8_t kPresetIconTag = 4;
constexpr uint8_t kPlainIconTag = 17;

// The recorder of the sample and the one camera input per linked camera.
constexpr int kRecorderNumber = 0;

// Event times of the schedules: (hour + 1) x 100 + minute + 1.
constexpr uint16_t EventTime(int hour, int minute) {
    return static_cast<uint16_t>((hour + 1) * 100 + minute + 1);
}

struct Builder {
    CLocatorDoc& doc;

    // Where a map keeps the live video (its stored video place): the bottom right of the
    // screen, over the dialog bar's foot, where no icon of the sample's maps stands.
    static constexpr CPoint kVideoPlace{472, 254};

    CPlan* AddMap(const char* name, const char* picture, bool overview) {
        auto* plan = new CPlan(kVideoPlace, picture, overview ? 1 : 0, 0, name, "", "", 1, 0,
                               CPlan::kTypeTag);
        doc.m_Plans.SetAt(name, plan);
        return plan;
    }

    template <class TCamera>
    TCamera* AddCamera(CPlan* map, CPoint at, uint16_t code, uint16_t number,
                       const char* description, const char* title, int recorderInput) {
        const char* kind = std::is_same_v<TCamera, CFixedCmraSite> ? "Fixed Camera" : "PTZ Camera";
        auto* camera = new TCamera(at, kind, code, number, map->m_String2, description, title, 0, 0,
                                   TCamera::kTypeTag);
        camera->SetWord(1, 0);
        camera->SetWord(2, 1);
        if (recorderInput > 0) {
            camera->m_nRecorder = kRecorderNumber;
            camera->m_nRecorderInput = recorderInput;
        }
        doc.m_Cameras.SetAt(number, camera);
        map->m_SiteList.AddTail(camera);
        return camera;
    }

    static void AddButton(CMapWordToOb& buttons, uint16_t key, uint16_t labelCode,
                          const char* caption, uint16_t function) {
        auto* button = new CAuxiliaryBttn(CPoint(0, 0), "", labelCode, key, caption, "", "",
                                          function, 0, CAuxiliaryBttn::kTypeTag);
        button->SetWord(1, 0); // log each press
        buttons.SetAt(key, button);
    }

    // `camera` is the camera number + 1 (m_Word4), 0 for none.
    CAlarmSite* AddAlarm(CPlan* map, CPoint at, uint16_t code, uint16_t number,
                         const char* instructions, uint16_t camera, uint16_t priority) {
        auto* alarm = new CAlarmSite(at, "Alarm", code, number, map ? map->m_String2 : "",
                                     instructions, "", 0, camera, CAlarmSite::kTypeTag);
        alarm->SetWord(1, 0); // digital input
        alarm->SetWord(1, 1); // normally open
        alarm->SetWord(1, 6); // bring its map up on alarm
        alarm->SetWord(priority, 12);
        if (camera != 0) {
            alarm->SetWord(1, 4); // call the camera (its number + 1 in m_Word4) to monitor 1
            alarm->SetWord(1, 5);
        }
        if (map) {
            doc.m_AlarmSites.SetAt(number, alarm);
            map->m_SiteList.AddTail(alarm);
        } else {
            doc.m_OffMapAlarms.SetAt(number, alarm);
        }
        return alarm;
    }

    CAuxSite* AddAuxSite(CPlan* map, CPoint at, uint16_t code, uint16_t number,
                         const char* description, uint16_t contact) {
        auto* site = new CAuxSite(at, "Auxiliary", code, number, map->m_String2, description, "", 1,
                                  0, CAuxSite::kTypeTag);
        site->SetWord(1, 0);      // contact input type
        site->SetWord(0x0001, 1); // normally open
        site->SetWord(contact, 2);
        doc.m_AuxSites.SetAt(number, site);
        map->m_SiteList.AddTail(site);
        return site;
    }

    static void AddMapLink(CPlan* map, CPoint at, uint16_t code, const char* target) {
        map->m_SiteList.AddTail(
            new CMapIcon(at, "Map Link", code, 0, map->m_String2, target, "", 0, 0, kMapIconTag));
    }

    static CMonitorSite* MakeMonitor(const std::string& mapName, CPoint at, uint16_t code,
                                     uint16_t number, const std::string& name) {
        return new CMonitorSite(at, name + "\tMonitor", code, number, mapName, "", "", 0, 0,
                                kMonitorTag);
    }

    // Levels: an alarm opens for a user whose acknowledge (shunt) level is at most the
    // contact's level + 1, so level 1 answers every alarm.
    void AddUser(const SampleLogin& login, uint16_t acknowledgeLevel, uint16_t shuntLevel,
                 std::span<const char* const> rights, int cameras, int monitors) {
        auto* user =
            new CUserSetup(CPoint(0, 0), login.m_user, acknowledgeLevel, shuntLevel,
                           login.m_fullName, login.m_password, "", 0, 0, CUserSetup::kTypeTag);
        for (const char* right : rights) {
            user->m_Rights.SetAt(right, right);
        }
        for (int camera = 0; camera < cameras; ++camera) {
            user->m_Cameras.SetAt(std::to_string(camera), std::to_string(camera));
        }
        for (int monitor = 1; monitor <= monitors; ++monitor) {
            user->m_Monitors.SetAt(std::to_string(monitor), std::to_string(monitor));
        }
        for (const char* map : {kOverviewMap, kGroundFloorMap, kFirstFloorMap}) {
            user->m_Maps.SetAt(map, map);
        }
        doc.m_Users.SetAt(login.m_fullName, user);
    }

    static CTimeofDaySchedule* MakeSchedule(uint16_t dayType) {
        auto* schedule = new CTimeofDaySchedule(CPoint(0, 0), "", dayType, 0, "", "", "", 0, 0,
                                                CTimeofDaySchedule::kTypeTag);
        return schedule;
    }
};

void BuildMaps(Builder& b) {
    CPlan* overview = b.AddMap(kOverviewMap, "overview.bmp", true);
    CPlan* ground = b.AddMap(kGroundFloorMap, "floor1.bmp", false);
    CPlan* first = b.AddMap(kFirstFloorMap, "floor2.bmp", false);
    b.doc.m_Plans.SetAt("monitormap", new CMonitorPlan(CPoint(0, 0), "Default", 0, 0, "monitormap",
                                                       "", "", 1, 0, 0));

    // Ground floor: the lobby, offices and server room, with the recorder in the workshop.
    b.AddCamera<CFixedCmraSite>(ground, {40, 40}, 0, 1, "Lobby entrance", "LOBBY ENTR", 1);
    b.AddCamera<CFixedCmraSite>(ground, {440, 40}, 25, 2, "Server room", "SERVER RM", 2);
    auto* corridor =
        b.AddCamera<CPTZCmraSite>(ground, {170, 198}, 38, 3, "Corridor dome", "CORRIDOR", 3);
    // Presets: a titled tour stop (seek speed 2, dwell 5 s), a plain preset, a tour stop
    // (speed 3, dwell 10 s), an empty row and a plain preset.
    for (uint16_t word : {1205, 100, 310, 0, 100}) {
        corridor->m_WordArray.Add(word);
    }
    Builder::AddButton(corridor->m_Buttons, 0, 15, "Day", 'R');   // function 1
    Builder::AddButton(corridor->m_Buttons, 1, 26, "Night", 513); // macro 1
    b.AddAlarm(ground, {180, 146}, 49, 1, "Lobby door opened. Check camera 1.", 2, 3);
    b.AddAlarm(ground, {560, 146}, 50, 2, "Motion in the server room.", 3, 5);
    CAuxSite* bay = b.AddAuxSite(ground, {100, 360}, 63, 0, "Loading bay door", 11);
    Builder::AddButton(bay->m_Buttons, 0, 17, "Entry", 'U'); // function 8
    Builder::AddButton(bay->m_Buttons, 1, 25, "Lock", 'D');  // function 10
    ground->m_SiteList.AddTail(new CVorn({340, 360}, "Vorn", CSiteList::kRecorderIconCode,
                                         kRecorderNumber, kGroundFloorMap, "127.0.0.1", "Main Vorn",
                                         0, 0, kRecorderTag));
    ground->m_SiteList.AddTail(Builder::MakeMonitor(kGroundFloorMap, {380, 40}, 96, 1, "Office"));
    ground->m_SiteList.AddTail(new CPresetIcon({250, 260}, "Dock view\tPreset", 73, 3,
                                               kGroundFloorMap, "", "", 2, 0, kPresetIconTag));
    ground->m_SiteList.AddTail(
        new CSite({300, 370}, "", 75, 0, kGroundFloorMap, "", "", 0, 0, kPlainIconTag));
    Builder::AddMapLink(ground, {570, 200}, 85, kFirstFloorMap);
    Builder::AddMapLink(ground, {30, 200}, 86, kOverviewMap);

    // First floor: meeting room, archive, control room and lab.
    b.AddCamera<CFixedCmraSite>(first, {380, 40}, 1, 4, "Control room", "CONTROL RM", 4);
    auto* upper =
        b.AddCamera<CPTZCmraSite>(first, {296, 300}, 38, 5, "Upper corridor dome", "UPPER CORR", 0);
    for (uint16_t word : {100, 100, 1000}) {
        upper->m_WordArray.Add(word);
    }
    auto* archive = b.AddCamera<CPTZCmraSite>(first, {40, 236}, 13, 6, "Archive PTZ", "ARCHIVE", 0);
    // A plain dome: a preset without dwell, one with 30 s, an empty row, one more.
    for (uint16_t word : {100, 30, 0, 100}) {
        archive->m_WordArray.Add(word);
    }
    b.AddAlarm(first, {40, 40}, 51, 3, "Meeting room window.", 0, 1);
    b.AddAlarm(first, {380, 360}, 109, 4, "Lab freezer alarm.", 0, 2);
    b.AddAuxSite(first, {560, 224}, 77, 1, "Lab door", 0);
    CMonitorSite* mux = Builder::MakeMonitor(kFirstFloorMap, {560, 40},
                                             CMonitorSite::kMultiplexerIconCode, 2, "Mux");
    mux->m_Word4 = CMonitorSite::kGenericMultiplexerType;
    first->m_SiteList.AddTail(mux);
    Builder::AddMapLink(first, {290, 40}, 85, kGroundFloorMap);
    Builder::AddMapLink(first, {290, 376}, 86, kOverviewMap);

    // Overview: the grounds, with links into both floors.
    b.AddCamera<CFixedCmraSite>(overview, {40, 280}, 26, 7, "Car park", "CAR PARK", 5);
    b.AddAlarm(overview, {584, 20}, 52, 5, "Perimeter fence, north-east.", 8, 4);
    Builder::AddMapLink(overview, {296, 150}, 87, kGroundFloorMap);
    Builder::AddMapLink(overview, {330, 150}, 88, kFirstFloorMap);

    // An alarm programmed without an icon: the panic button of the control room desk. It is no
    // alarm point, so its reports raise nothing (no blink, no sound, no Pending, no map); each
    // is acknowledged to the unit and recorded in the activity log ("ALARM 20 On").
    b.AddAlarm(nullptr, {0, 0}, 49, 20, "Panic button, control room desk.", 0, 7);

    // The monitor screen: the computer's own display and three wall monitors.
    b.doc.m_MonitorScreen.AddTail(Builder::MakeMonitor("monitormap", {40, 40}, 102, 1, "PC"));
    for (uint16_t n = 2; n <= 4; ++n) {
        b.doc.m_MonitorScreen.AddTail(Builder::MakeMonitor("monitormap", {40 + 60 * (n - 1), 40},
                                                           96, n, mor::Format("Wall %u", n)));
    }
}

void BuildSetup(Builder& b) {
    auto* setup = new CInitSetup(CPoint(0, 0), "", 0, 0, "", "", "", 58, 0, CInitSetup::kTypeTag);
    setup->SetWord(15, 0);     // monitors 1 to 16
    setup->SetWord(63, 1);     // site addresses 0 to 63
    setup->SetWord(3, 2);      // 4 keypads
    setup->SetWord(127, 3);    // alarms 0 to 127
    setup->SetWord(0x0600, 4); // COM 1
    setup->SetWord(0x0501, 5); // 9600 baud
    setup->SetWord(1, 6);      // NTSC
    setup->SetWord(1, 7);      // the computer keeps its own time
    b.doc.m_Keypads.SetAt(64, setup);
}

void BuildSchedules(Builder& b, bool timeSchedules) {
    auto group = [&](uint16_t index, const char* name, std::initializer_list<const char*> alarms) {
        auto* members = new CMapStringToString;
        members->SetAt("-1", name);
        for (const char* alarm : alarms) {
            members->SetAt(alarm, alarm);
        }
        b.doc.m_ScheduleGroups.SetAt(index, members);
    };
    group(0, "Perimeter", {"5", "20"});
    group(1, "Offices", {"1", "3"});
    if (!timeSchedules) {
        return;
    }

    // The perimeter: armed at 19:00 and shunted at 07:00 on weekdays, armed all weekend and on
    // holiday 1 (25 December).
    auto* perimeter = new CMapWordToOb;
    CTimeofDaySchedule* weekdays = Builder::MakeSchedule(9);
    weekdays->m_Word2 = 0; // event 1: arm
    weekdays->m_Word3 = 1; // event 2: shunt
    weekdays->SetWord(EventTime(19, 0), 3);
    weekdays->SetWord(EventTime(7, 0), 4);
    perimeter->SetAt(9, weekdays);
    CTimeofDaySchedule* weekends = Builder::MakeSchedule(10);
    weekends->SetWord(EventTime(0, 0), 3);
    perimeter->SetAt(10, weekends);
    CTimeofDaySchedule* holiday = Builder::MakeSchedule(11);
    holiday->SetWord(EventTime(0, 0), 3);
    perimeter->SetAt(11, holiday);
    perimeter->SetAt(1 * 10000 + 12 * 100 + 25, Builder::MakeSchedule(0));
    b.doc.m_Schedules.SetAt(0, perimeter);

    // The corridor dome runs macro 1 at 08:00 and 18:00 every day.
    auto* dome = new CMapWordToOb;
    CTimeofDaySchedule* daily = Builder::MakeSchedule(8);
    daily->SetWord(EventTime(8, 0), 3);
    daily->SetWord(EventTime(18, 0), 4);
    daily->SetWord(512 + 1, 9);
    dome->SetAt(8, daily);
    b.doc.m_Schedules.SetAt(1000 + 3, dome);
}

void BuildTexts(Builder& b) {
    b.doc.m_CameraTitles.SetAt("8", "SPARE 8");
    for (const char* response : {"False alarm", "Guard sent to check", "Police called",
                                 "Maintenance notified", "Tested by the installer"}) {
        b.doc.m_Responses.Add(response);
    }
    for (const char* name : {"Camera call", "Next camera", "Previous camera", "Start tour",
                             "Stop tour", "Monitor select", "Aux 1 on", "Aux 1 off", "Door release",
                             "Lights on", "Door lock", "Lights off"}) {
        b.doc.m_FunctionNames.Add(name);
    }
    // Macro texts: a name, a TAB and 7-character commands (address, command character of the
    // function, two-digit parameter, '~'). Function 1 is "R", 5 "M" and 8 "U" in the
    // switcher's command table. Index 0 is not used.
    b.doc.m_Macros.Add("");
    b.doc.m_Macros.Add("Lobby to Mon 1\t001R01~001M02~");
    b.doc.m_Macros.Add("Night mode\tA01U00~");
}

// Shows the document's messages on the terminal: a tool has nobody to click a box.
class TerminalPrompts : public mor::afx::PromptHandler {
public:
    TerminalPrompts() : m_previous(mor::afx::SetPromptHandler(this)) {}
    ~TerminalPrompts() override { mor::afx::SetPromptHandler(m_previous); }
    TerminalPrompts(const TerminalPrompts&) = delete;
    TerminalPrompts& operator=(const TerminalPrompts&) = delete;

    int MessageBox(const std::string& text, const std::string&, UINT type) override {
        m_messages.push_back(text);
        // Nothing here asks a question; a question would be answered No.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
    }
    void MessageBeep(UINT) override {}
    std::optional<int> RunModal(CDialog&) override { return IDCANCEL; }
    std::optional<UINT> TrackPopupMenu(CMenu&, CPoint) override { return 0u; }

    std::string Joined() const {
        std::string all;
        for (const std::string& m : m_messages) {
            all += (all.empty() ? "" : "; ") + m;
        }
        return all;
    }

private:
    mor::afx::PromptHandler* m_previous;
    std::vector<std::string> m_messages;
};

mor::Result<std::filesystem::path> Native(const char* windowsPath,
                                          const std::filesystem::path& root) {
    return mor::win::ToNativePath(windowsPath, root);
}

} // namespace

std::span<const char* const> PrivilegeNames() {
    return ::PrivilegeNames;
}

std::span<const char* const> OperatorPrivileges() {
    return kOperatorPrivileges;
}

void BuildSampleSite(CLocatorDoc& doc, bool timeSchedules) {
    Builder b{doc};
    BuildMaps(b);
    BuildSetup(b);
    BuildSchedules(b, timeSchedules);
    BuildTexts(b);
    // Both answer every alarm of the sample (acknowledge and shunt level 1): the administrator
    // besides programs the site, the operator does not.
    b.AddUser(kAdministrator, 1, 1, PrivilegeNames(), 64, 16);
    b.AddUser(kOperator, 1, 1, OperatorPrivileges(), 8, 4);
    for (auto& [name, object] : doc.m_Plans) {
        if (auto* plan = dynamic_cast<CPlan*>(object)) {
            plan->m_SiteList.RebuildRecorders();
        }
    }
    doc.RebuildPlanArrays();
    doc.RelinkCameras();
}

mor::Result<WrittenSite> WriteSampleSite(const WriteOptions& options) {
    WrittenSite site;
    struct Target {
        const char* windowsPath;
        std::filesystem::path* native;
    };
    std::filesystem::path usersFolder;
    const Target targets[] = {
        {kUserFile, &site.m_userFile},     {kDataFile, &site.m_dataFile},
        {kThirdFile, &site.m_thirdFile},   {kGraphicsFolder, &site.m_graphicsFolder},
        {kWorkFolder, &site.m_workFolder}, {kUsersFolder, &usersFolder},
    };
    // A relative root would be taken as a relative Windows path by the document, and read
    // against whatever the current folder is then: it is made absolute once, here.
    std::error_code rootError;
    const std::filesystem::path root =
        std::filesystem::absolute(options.m_driveRoot, rootError).lexically_normal();
    if (rootError) {
        return mor::MakeError(mor::Format("cannot find the drive root %s: %s",
                                          options.m_driveRoot.string().c_str(),
                                          rootError.message().c_str()));
    }
    for (const Target& target : targets) {
        auto native = Native(target.windowsPath, root);
        if (!native) {
            return native.error();
        }
        *target.native = native.value();
    }
    struct PictureFile {
        std::filesystem::path file;
        Raster (*draw)();
    };
    const PictureFile pictures[] = {
        {site.m_graphicsFolder / "overview.bmp", &DrawOverviewMap},
        {site.m_graphicsFolder / "floor1.bmp", &DrawGroundFloorMap},
        {site.m_graphicsFolder / "floor2.bmp", &DrawFirstFloorMap},
        {site.m_workFolder / "splash.bmp", &DrawSplash},
    };
    if (!options.m_force) {
        // Every file the sample would replace, pictures too: a site's own pictures may lie
        // there without its data files.
        std::vector<const std::filesystem::path*> files = {&site.m_userFile, &site.m_dataFile,
                                                           &site.m_thirdFile};
        for (const PictureFile& picture : pictures) {
            files.push_back(&picture.file);
        }
        for (const auto* file : files) {
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::symlink_status(*file, error))) {
                return mor::MakeError(mor::Format("%s exists already; give --force to replace it",
                                                  file->string().c_str()));
            }
        }
    }
    for (const auto* folder :
         {&site.m_userFile, &site.m_graphicsFolder, &site.m_workFolder, &usersFolder}) {
        const std::filesystem::path dir =
            folder == &site.m_userFile ? folder->parent_path() : *folder;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) {
            return mor::MakeError(mor::Format("cannot make the folder %s: %s",
                                              mor::win::MessageNameOf(dir).c_str(),
                                              error.message().c_str()));
        }
    }

    for (const PictureFile& picture : pictures) {
        mor::Result<void> written =
            mor::win::WriteFileAtomically(picture.file, picture.draw().EncodeBmp());
        if (!written) {
            return written.error();
        }
        site.m_files.push_back(picture.file);
    }

    TerminalPrompts prompts;
    CLocatorDoc doc;
    doc.OnNewDocument();
    // Native paths pass through the path mapping unchanged, so the files land under the root.
    doc.m_strUserFile = site.m_userFile.string();
    doc.m_strDataFile = site.m_dataFile.string();
    doc.m_str3rdFile = site.m_thirdFile.string();
    BuildSampleSite(doc, options.m_timeSchedules);
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    if (!doc.OnSaveDocument(doc.m_strDataFile)) {
        return mor::MakeError("the data files could not be saved: " + prompts.Joined());
    }
    site.m_files.push_back(site.m_userFile);
    site.m_files.push_back(site.m_dataFile);
    site.m_files.push_back(site.m_thirdFile);
    return site;
}

} // namespace samplesite
