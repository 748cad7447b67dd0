#pragma once
// The site-map document: owner of every site object, of the list of active alarms and of the
// three data files (users .1st, iconic .2nd, non-iconic .3rd). Dialogs, the map view and the
// serial thread reach it through GetLocatorDoc.
//
// Reading fills fresh collections and hands them to the document only when the whole file was
// read, so a damaged file never leaves pointers to objects its failed load deleted. The
// document remembers which files were read whole and never saves over one that was not.

#include "console/site/CSiteList.h"
#include "console/site/DataFileLayout.h"
#include "platform/afx/Document.h"
#include "platform/afx/Geometry.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/StringArray.h"
#include "platform/archive/WordArray.h"
#include "platform/base/Result.h"
#include "platform/win/CriticalSection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CAuxSite;
class CPTZCmraSite;
class CBaseCameraSite;
class CFrameWnd;
class CPlan;
class CPropertySheet;
class CSite;
class CUserSetup;
class CVorn;

// The collections of each data file. The document holds one set of each; a read fills a fresh
// set and the document takes it over once the file was read whole.
struct UserFileCollections {
    CMapStringToOb m_Users; // CUserSetup by full name
};

struct IconicFileCollections {
    CMapWordToOb m_AlarmSites;   // CAlarmSite with an icon, by alarm number (0 to 4000)
    CMapWordToOb m_OffMapAlarms; // CAlarmSite without an icon, by alarm number
    CMapStringToOb m_Plans;      // CPlan by map name; the CMonitorPlan under "monitormap"
    CMapWordToOb m_Cameras;      // CFixedCmraSite or CPTZCmraSite by camera number (0 to 511)
    CMapWordToOb m_AuxSites;     // CAuxSite by site number (0 to 511)
    CSiteList m_MonitorScreen;   // the sites of the monitor screen, owned
    CMapWordToOb m_Switchers;    // CSwitcher by switcher number (0 to 65)
};

struct NonIconicFileCollections {
    CMapWordToOb m_Keypads;            // CKeypad by keypad number; the CInitSetup under 64
    CMapWordToOb m_Schedules;          // by owner: a CMapWordToOb of CTimeofDaySchedule
    CMapWordToOb m_ScheduleGroups;     // by group 0 to 31: a CMapStringToString of members
    CMapStringToString m_CameraTitles; // titles of cameras without a camera site
    CStringArray m_Responses;          // alarm response texts
    CStringArray m_FunctionNames;
    CStringArray m_Macros;
};

class CLocatorDoc : public CDocument,
                    public UserFileCollections,
                    public IconicFileCollections,
                    public NonIconicFileCollections {
public:
    // Key limits of the collections; clearing walks exactly these ranges.
    static constexpr int kLastAlarmKey = 4000;    // alarms, schedule owners, schedule groups
    static constexpr int kSiteKeys = 512;         // cameras and auxiliary sites: 0 to 511
    static constexpr int kAlarmPoints = 512;      // the points of the alarm state table
    static constexpr int kSwitcherKeys = 66;      // switchers and keypads: 0 to 65
    static constexpr int kScheduleKeys = 31232;   // keys of an inner schedule map
    static constexpr int kMaxRecorderInput = 256; // the reader control shows cameras 0 to 255
    // The key of the monitor plan among the plans: no map may take it.
    static constexpr const char* kMonitorMapKey = "monitormap";

    // What the next save writes (m_nSaveMode).
    enum SaveMode : int {
        SaveAll = 0,           // users, iconic members, non-iconic file
        SaveUsersOnly = 1,     // first step of SaveAll
        SaveIconic = 2,        // iconic members into the file being saved
        SaveNonIconicOnly = 3, // last step of SaveAll
        SaveUsersInto = 4,     // users into the file being saved
        SaveNonIconicInto = 5, // non-iconic members into the file being saved
    };

    // The message shown when a data file cannot be opened for reading.
    static constexpr const char* kCantOpenFile = "Can't Open File %s, error %u";

    CLocatorDoc();
    ~CLocatorDoc() override;
    CLocatorDoc(const CLocatorDoc&) = delete;
    CLocatorDoc& operator=(const CLocatorDoc&) = delete;

    // Framework steps.
    BOOL OnNewDocument() override;
    // Reads the user file and the non-iconic file by their own paths, then the iconic file at
    // `path`. A side file that cannot be read stops the reading there (after its message) and
    // the open still succeeds; an iconic file that cannot be read fails the open.
    BOOL OnOpenDocument(const std::string& path) override;
    // Writes by m_nSaveMode: the user and non-iconic files by their own paths, the mode's part
    // for the file being saved at `path`. Each file is replaced whole (temporary file, flush,
    // rename). A file that was not read whole is not saved: the operator is told and the save
    // fails.
    BOOL OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;
    // The hint of UpdateAllViews that the document's sites are about to be deleted: a view
    // drops every pointer it holds into them.
    static constexpr LPARAM kContentsGoingHint = 100;
    // The hint that one site (the hint's object) is about to be deleted: a view lets go of
    // it.
    static constexpr LPARAM kSiteGoingHint = 101;
    // Loading: the three files (the iconic one from `ar`). Storing: the files of m_nSaveMode,
    // the part for the file being saved into `ar`.
    void Serialize(CArchive& ar) override;

    // The side files by their own paths; each shows its message and returns false when the
    // file could not be read whole. Used by the login's re-read too.
    bool ReadUserFile();
    bool ReadNonIconicFile();
    // The iconic file at `path`, taken over only once it was read whole; false (after the
    // message) when it could not be.
    bool ReadIconicFile(const std::string& path);
    // Writes the user file by its own path (only when it was read whole), leaving the
    // document's modified state as it is; false after the operator was told why not.
    bool SaveUserFile();
    // True when the file's collections came whole from their file (or from a new document),
    // so saving them loses nothing.
    bool IsFileWhole(DataFileKind kind) const;
    // What the reads since the document was last cleared repaired, one log line each: a file
    // of an older console may file an object twice, or hold one that nothing files. Such a
    // file is read whole, each object kept once, and the document marked modified, so that a
    // save writes the repaired site.
    const std::vector<std::string>& Repairs() const { return m_repairs; }

    // The first user of m_Users, in the map's order, whose login name (m_String1) is exactly
    // `userName`, case and all; null when none is. Both login boxes look users up here; the
    // password is the user's to check (CUserSetup::CheckPassword).
    CUserSetup* FindUser(std::string_view userName) const;
    // The whole site as the users' dialogs grant it, whatever the administrator logged in may
    // see: every map but the monitor plan (those a restricted login withheld after the
    // others), and the title of a camera (empty when the site has no such camera).
    std::vector<std::string> SiteMapNames() const;
    bool IsSiteMap(const std::string& name) const;
    std::string SiteCameraTitle(uint16_t number) const;
    // A map renamed everywhere it is named (CLocatorDoc_Maps.cpp): the key in m_Plans and
    // the map's own name, the sites of its list that carry their map's name (map links,
    // preset icons, cameras, auxiliary and alarm sites), every map link that leads to it
    // (its m_String3), on any map, the monitor screen and what a restricted login withheld,
    // and every user's right to see it. False, with nothing changed, when `from` is no map
    // or `to` is taken.
    bool RenameMap(const std::string& from, const std::string& to);

    // ---- the login's data files and the current map (CLocatorDoc_Login.cpp) ----

    // Reads the data files again for the user just logged in (m_pCurrentUser, m_strUserName)
    // and trims the document to what the user may see. `firstLogin` keeps the document read
    // at start-up; `chooseFiles` may change the three paths before the files are read. After
    // the re-read the user is found again (by full name, or by login name when the record
    // has none) and must still have the login name typed: false, with the document's
    // message and no current user, when the user is gone, so that the login is refused.
    //
    // What a user without "Program Button" may not see is taken out of the collections but
    // kept aside, and every save of the iconic file writes it back in its place: a save
    // never loses a map, camera, monitor or link that the user could not see.
    bool OpenUserDataFiles(bool firstLogin, const std::function<void()>& chooseFiles = {});
    // With a map: its list becomes the one the view draws (m_pCurrentMap is the caller's).
    // With none: the start map, the first whose m_Word1 is set, else the first that is
    // neither the monitor plan nor a remote map; none when no map qualifies.
    void SetCurrentMap(CPlan* map);
    // The alarm numbers of the alarm sites and access contacts on the current list; numbers
    // outside the alarm state table (a map's alarm may be numbered up to 4000) are left out.
    std::vector<uint16_t> CurrentMapAlarms() const;
    // Whether the document holds what a restricted login took out of it.
    bool HasWithheldSites() const;

    // ---- sites (CLocatorDoc_Sites.cpp) ----

    // A new site of `kind` (1 monitor, 3 map link, 4 preset icon, 13 map, 17 plain icon),
    // filed and saved; null for a map (filed in m_Plans only) and for any other kind.
    CSite* CreateSiteObject(CPoint location, const std::string& name, int kind, uint16_t code,
                            uint16_t number, const std::string& mapName,
                            const std::string& secondText, uint16_t kindWord);
    // The selected site as the status texts name it.
    std::string GetCurrentSiteCaption() const;
    // ---- programming mode's edits of the current map (CLocatorDoc_Editing.cpp) ----

    // What deleting a site leaves to the holders of the alarm states, the command templates
    // and the video window, none of which the document holds.
    struct SiteDeletion {
        bool deleted = false;
        int resetAlarm = -1;         // the alarm whose state word goes to 0 (a shunt lifted)
        int statusContactAlarm = -1; // the alarm that is no longer a status contact
        bool displayMonitor = false; // the computer's display monitor went: templates to 0
        bool hideVideo = false;      // the live camera went
    };
    // Takes a site out of the current list and every collection that files it, unlinks what
    // refers to it (a recorder's cameras at once) and deletes it. The icon that leaves the
    // monitor screen stays; a map that still holds icons stays, is made current and the
    // operator is told. The document is marked modified; the caller saves.
    SiteDeletion DeleteSite(CSite* site);
    // Moves an icon and saves the iconic file.
    void MoveSite(CSite* site, CPoint point);
    // 1 when `point` lies on an icon of the current list beyond repair; else 0, `point` perhaps
    // shifted to sit beside the icon it touched. Placement takes the new icon's size, a move
    // the moved site (which it skips).
    int AdjustPlacement(CPoint& point, CSize size) const;
    int AdjustMove(CPoint& point, const CSite* moved) const;
    // Files a camera under another free number and saves the iconic file; false, with nothing
    // changed, when the number is out of range or another camera's (also one withheld).
    bool RenumberCamera(CBaseCameraSite* camera, uint16_t number);
    // The iconic file alone (save mode 2, then back to 0).
    bool SaveIconicFile();
    // Deletes an alarm contact: its number leaves the 32 alarm groups first, and both files
    // that held it (iconic, non-iconic) are saved, so that a restart does not bring it back.
    SiteDeletion DeleteAlarmContact(CSite* contact);

    // ---- placing an icon, or editing a site, by its icon code (CLocatorDoc_Placement.cpp) ----

    // The step that collects a site's data, chosen by the icon code alone.
    enum class PlacementStep : int {
        FixedCamera,    // the fixed camera setup dialog
        Dome,           // the dome setup dialog
        Receiver,       // the receiver setup dialog
        AlarmContact,   // the alarm contact setup dialog
        AuxSite,        // the auxiliary site setup dialog
        PresetIcon,     // the preset icon dialog
        Recorder,       // the recorder setup dialog
        MapLink,        // the map link dialog
        NavigationIcon, // the question "Save Navigation Icon?"
        Multiplexer,    // the multiplexer setup dialog
        UniversalMux,   // the universal multiplexer sheet
        PlainIcon,      // none
        MonitorOnly,    // none: a monitor with that code
    };
    struct Placement {
        PlacementStep step;
        int kind; // the kind the document creates (1, 3, 4, 17); the dialog's own otherwise
    };
    static Placement PlacementFor(uint16_t code);
    // What a step's dialog is given and what it answers when confirmed.
    struct PlacementRequest {
        CSite* site = nullptr; // the site edited; null when placing
        CPoint point;
        uint16_t code = 0;
        bool placing = false;
        std::string mapName;
    };
    struct PlacementAnswer {
        uint16_t number = 0;
        std::string name;
        std::string secondText;   // a map link's target map
        uint16_t kindWord = 0;    // a multiplexer's type, a preset icon's preset
        CSite* newSite = nullptr; // a universal multiplexer made by its sheet
    };
    // Runs a step's dialog; true when it was confirmed. The dialogs live above the document,
    // so the application installs them; without them nothing but dialog-free steps places.
    using PlacementDialogs =
        std::function<bool(PlacementStep, const PlacementRequest&, PlacementAnswer&)>;
    void SetPlacementDialogs(PlacementDialogs dialogs) { m_placementDialogs = std::move(dialogs); }
    // Placing (`placing` 1) a new icon of `code` at (x, y) on the current map, or editing
    // `site` (0): runs the code's step and, for the kinds the document makes, creates and
    // saves the site. 1 when confirmed; 0 when refused or cancelled, nothing changed.
    int PlaceIconOnMap(CSite* site, int x, int y, uint16_t code, int placing);

    // Removes the alarm sites, cameras and auxiliary sites that no map shows.
    void RemoveOrphanSites();
    // Deletes `sites`: each leaves the document's maps, every map's list (the withheld ones'
    // too) and the monitor screen; the document is then modified.
    void EraseSites(const std::vector<CSite*>& sites);
    // Takes out of `plan`'s list and deletes the cameras, auxiliary sites and alarm sites that
    // the document's collections do not hold; an orphan camera's number leaves `user`'s camera
    // rights. Nothing happens without a user. Returns how many sites went.
    int RemoveOrphanIcons(CPlan& plan, CUserSetup* user);
    // The dome call-up: the console selects the dome, starts its video and fills the preset
    // panel. The panel mode is 0 for a plain dome, else 1 for a single preset, else 2 when
    // `text` names an "Area", else 1.
    static uint8_t DomeCallUpMode(uint16_t iconCode, int single, const std::string& text);
    using DomeCallUp = std::function<int(CPTZCmraSite& dome, uint16_t number, uint8_t mode,
                                         int single, int preset, const std::string& text)>;
    void SetDomeCallUp(DomeCallUp callUp) { m_domeCallUp = std::move(callUp); }
    // 1 when camera `number` is a dome and its panel was shown; 0, nothing changed, otherwise.
    int CallUpDome(int number, int single, int preset, const std::string& text);
    // ---- the report window, the video window's place, the alarm call (CLocatorDoc_Reports.cpp)

    // What these need of the windows above the document; the application installs it.
    // Without it no report window is made and the video window's place is never stored.
    struct WindowHost {
        // A new report window from the report template, its view on this document; null when
        // it could not be made.
        std::function<CFrameWnd*(CLocatorDoc&)> makeReportFrame;
        // The system programming report of m_nReportKind written into a report window's view.
        std::function<void(CFrameWnd&)> writeReport;
        std::function<void()> maximiseMapWindow;
        // The video window hidden and the display mode back to the map.
        std::function<void()> hideVideo;
        // The video window's top-left corner in frame client coordinates while it shows
        // outside monitor-plan mode; none otherwise.
        std::function<std::optional<CPoint>()> videoCorner;
    };
    void SetWindowHost(WindowHost host) { m_windowHost = std::move(host); }
    // With m_nReportState 0: the report of m_nReportKind written into the report window (made
    // on first use) and shown, the video window hidden. With m_nReportState above 0: the
    // report window hidden and the map window maximised.
    void ShowReportWindow();
    // The first report window of m_ReportFrames still open; null when none is. Windows the
    // operator closed leave the list.
    CFrameWnd* FindReportFrame();
    // Whether the report shows (m_nReportState set and its window open).
    bool ReportShown();
    // A report window is going: it leaves m_ReportFrames, and with the last one the report
    // is no longer shown (m_nReportState 0), so nothing waits for an "Exit System Info".
    void ReportFrameClosed(const CFrameWnd* frame);
    // Command 32794: the video window's place becomes the current map's m_Location, saved.
    void OnStoreVideoLocation();
    // The "." command to the camera of `site` (its m_Word4 holds the number + 1), on the
    // process-wide send queue; 1 when queued. A site without a camera (m_Word4 0) queues
    // nothing and is logged.
    int QueueDotCommand(const CSite& site);

    // "Save All" and the save-as commands of the three files (CLocatorDoc_Commands.cpp).
    void OnSaveAll();
    void OnSaveIconicsAs();
    void OnSaveUsersAs();
    void OnSaveNonIconicsAs();
    // Fits a wizard sheet (CLocatorDoc_Wizard.cpp): `widthReduction` pixels narrower, though
    // never so narrow that a page or the button row is cut; every page activated once, then
    // the one that was active; Back, Next and Cancel centred on Back's row, Finish on Next.
    static void LayoutWizardButtons(CPropertySheet* sheet, int widthReduction);

    // ---- the event list and the activity log (CLocatorDoc_ActivityLog.cpp) ----

    // The newest lines are kept: the oldest goes once more than kEventListLines are held.
    static constexpr size_t kEventListLines = 1000;
    void AddToEventList(const std::string& line);
    // Starts the logged-in user's activity log file of this login (m_strActivityLogPath, found
    // on disk once: m_ActivityLogFile); both are empty when the file cannot be made, which is
    // reported, and the lines of the login then go to the log file until it logs out. The
    // user's folder is taken where it lies, under whichever spelling holds it.
    void OpenUserLogFile();
    // A stamped line for the user's log: a "Log In" line starts the file and copies the
    // events collected before it; a "Log Out" line ends the file and empties the event list.
    void WriteUserLogLine(const std::string& line);
    // Appends one line to the user's file, when one is open. A line that cannot be written
    // (the file failed, or the login's file could not be made) is reported: the log file keeps
    // it whether or not the long log is on, and the operator is told once until a write
    // succeeds.
    void AppendToActivityLog(const std::string& line);
    // The activity log of this login: `path` as the system names it, `onDisk` where it lies.
    void KeepActivityLog(std::string path, std::filesystem::path onDisk);
    // Every folder of `onDisk` and above it that lies on disk under more than one spelling of
    // its name (UTF-8, the 1252 bytes of an earlier build, another case), where Windows would
    // see one folder: told once each, in the log file and to the operator.
    void TellFoldersOnDiskTwice(const std::filesystem::path& onDisk);
    // Where a still captured at `when` by the user logged in goes, its month folder made: the
    // capture folder beside the users' folder the login's activity log lies in, whatever other
    // spelling of its name lies beside it; empty when nobody is logged in (no activity log is
    // open). The folders it makes are the owner's alone (0700); those there already keep their
    // permissions.
    std::filesystem::path MakeCaptureFile(const std::tm& when) const;
    // The capture root of the users' folder that holds the activity log file `logOnDisk`
    // ("<users' folder>/<user's folder>/<file>"), as UserFolders::CaptureRoot places it beside
    // that very folder: found there in any case, else named as the path module names it.
    std::filesystem::path CaptureRootOfLog(const std::filesystem::path& logOnDisk) const;

    // The active-alarm list, shared by the serial thread, the blink thread and the GUI thread:
    // each call is one step under the alarm lock, and what it hands out is a copy.
    int AddActiveAlarm(uint16_t alarm);    // 1 when added (the count goes up), 0 when listed
    int RemoveActiveAlarm(uint16_t alarm); // 1 when removed (the count goes down), else 0
    int IsActiveAlarm(uint16_t alarm) const;
    std::vector<uint16_t> ActiveAlarms() const;
    void ClearActiveAlarms(); // the count is not changed

    // The count of alarms added to the active list (NoOfActiveAlarms): one for the process, as
    // the alarm lock is. Raised by AddActiveAlarm, lowered by RemoveActiveAlarm but never
    // below 0, set to 0 at login; emptying a list leaves it as it is.
    static int NoOfActiveAlarms();
    static void ResetNoOfActiveAlarms();
    // The idle scan's count of the alarms that are really active.
    static void SetNoOfActiveAlarms(int count);

    // A change of the stored collections (a read, a clear, a relink, a dialog's edit): when
    // the outermost scope ends, the document tells its change handler (the application
    // publishes the serial thread's site snapshot from it), so no change can be forgotten.
    // GUI thread only; scopes nest.
    class CollectionChange {
    public:
        explicit CollectionChange(CLocatorDoc& doc);
        ~CollectionChange();
        CollectionChange(const CollectionChange&) = delete;
        CollectionChange& operator=(const CollectionChange&) = delete;

    private:
        CLocatorDoc& m_doc;
    };
    // Called at the end of each outermost change scope (none by default).
    void SetCollectionsChangedHandler(std::function<void(const CLocatorDoc&)> handler);

    // The site the mouse picks at `point` (logical): of the current list, scanned from its end,
    // the first selectable site whose 24 by 24 rectangle holds the point; null when none
    // does. The caller asks only while somebody is logged in.
    CSite* FindSiteAt(CPoint point, bool monitorPlanMode) const;
    static bool IsSelectableSite(const CSite* site, bool monitorPlanMode);

    // m_MapPlans and m_Recorders from m_Plans; done after m_Plans is read or written.
    void RebuildPlanArrays();
    // Links every camera to the recorder of its recorder number at its input; done after
    // m_Cameras is read and before it is written.
    void RelinkCameras();
    // m_AlarmToAuxSite from the auxiliary sites' contacts; done after the iconic file is read.
    void RebuildAlarmToAuxSite();

    // The data-file paths, as the profile gives them (Windows paths); the application sets
    // them before the document is opened.
    std::string m_strUserFile;
    std::string m_strDataFile;
    std::string m_str3rdFile;

    // Run-time members, never stored.
    CSite* m_pNewSite = nullptr;
    CPlan* m_pCurrentMap = nullptr;
    CBaseCameraSite* m_pLiveCamera = nullptr;
    CAuxSite* m_pCurrentAuxSite = nullptr;
    CUserSetup* m_pCurrentUser = nullptr;
    std::string m_strUserName;
    CPoint m_ptPlace;
    std::string m_strNewName;
    uint16_t m_wNewNumber = 0;
    CSiteList* m_pCurrentList = nullptr;
    std::vector<CVorn*> m_Recorders;                // every recorder of every map; owns nothing
    std::vector<CPlan*> m_MapPlans;                 // every map but the monitor plan; owns nothing
    std::map<uint16_t, CAuxSite*> m_AlarmToAuxSite; // contact number - 1 to its access site
    std::list<std::string> m_EventList;
    CObArray m_ReportFrames; // the open report windows; owns nothing
    int m_nReportKind = 0;
    int m_nReportState = 0;
    // What the capture view shows: 2 the stored still m_strCaptureFile names.
    int m_nDisplayKind = 0;
    std::string m_strCaptureFile;
    // 1 keeps the current camera when an auxiliary site is selected ("Video Hold").
    int m_nVideoHold = 0;
    int m_nSaveMode = SaveAll;

    // Members of the download, login and pending-alarm operations.
    char m_cDownloadKind = 'a';
    int m_nDownloadSwitcher = 0;
    int m_bDownloadOk = 1;
    std::string m_strActivityLogPath;
    // Where that file lies, found once when the login made it: every line of the login goes
    // there, whatever appears beside it later. Empty with the path.
    std::filesystem::path m_ActivityLogFile;
    // The users folder as the profile gives it ("userlog"; empty: the default).
    std::string m_strUserLogFolder;
    // Profile [TestSitesMaps] "TestSitesMaps": non-zero drops orphans before "Save Iconics As".
    int m_nTestSitesMaps = 0;
    int m_bAlarmsAtLogin = 0;
    int m_bPending = 0;
    CMapWordToOb* m_pCurrentButtons = nullptr; // buttons of the selected dome or auxiliary site

private:
    void AppendToActivityLogFile(const std::string& bytes);
    // A failed write of the activity log: the log file always, the operator once.
    void ReportActivityLogFailure(const std::string& bytes, const std::string& reason);
    // The login's file could not be made, for `reason`: reported now and with each line.
    void LoginWithoutActivityLog(const std::string& reason);
    bool m_bActivityLogFailureTold = false;
    // Why the file of the login could not be made; empty when it was, or nobody's is due.
    std::string m_strActivityLogUnmade;
    // The folders told to lie on disk twice, by their spellings.
    std::set<std::string> m_FoldersToldOnDiskTwice;
    void MapDocumentCommands();
    void SaveAs(SaveMode mode, const char* extension, const char* filter);
    // What the repair of one file read did: its log lines, and the objects held by nothing
    // that no collection could take (deleted once the read has succeeded).
    struct FileRepairs {
        std::vector<std::string> m_notes;
        std::vector<CObject*> m_dropped;
    };

    enum class SaveTarget { None = 0, OwnPath, PathSaved };
    struct SaveStep {
        DataFileKind kind;
        SaveTarget target;
    };
    static std::vector<SaveStep> SaveSteps(int saveMode);

    // The collections of one file, in file order (the layout table's order). Of a key a
    // document map holds twice, reading keeps the later entry and notes the earlier in
    // `notes`.
    void SerializeUsers(CArchive& ar, UserFileCollections& users,
                        std::vector<std::string>* notes = nullptr);
    void SerializeIconic(CArchive& ar, IconicFileCollections& iconic,
                         std::vector<std::string>* notes = nullptr);
    void SerializeNonIconic(CArchive& ar, NonIconicFileCollections& nonIconic,
                            std::vector<std::string>* notes = nullptr);
    void SerializeFile(CArchive& ar, DataFileKind kind);

    // The user file, then the non-iconic file; false when one could not be read whole.
    bool ReadSideFiles();
    // The iconic collections from a file's bytes, taken over when they were read whole.
    bool ReadIconicBytes(const std::string& path, const std::string& bytes);
    // Reads and repairs the iconic collections from `ar` into `fresh`.
    void ReadIconicInto(CArchive& ar, IconicFileCollections& fresh, FileRepairs& repairs);
    // The same, then takes them over (Serialize's loading).
    void ReadIconic(CArchive& ar);
    // After a file was read whole: deletes what its repair dropped, logs each repair, keeps
    // the lines and marks the document modified when there were any.
    void FinishRepairs(DataFileKind kind, const std::string& path, FileRepairs& repairs);
    // Reads a whole side file by its Windows path into `body`'s fresh collections.
    bool ReadSideFile(const std::string& windowsPath, const std::function<void(CArchive&)>& body);
    // Writes a data file whole at its Windows path; shows the message on failure.
    bool WriteDataFile(const std::string& windowsPath, DataFileKind kind);
    // False (after telling the operator) when the file was not read whole.
    bool CheckWholeBeforeSave(DataFileKind kind) const;

    void TakeUsers(UserFileCollections& fresh);
    void TakeIconic(IconicFileCollections& fresh);
    void TakeNonIconic(NonIconicFileCollections& fresh);

    // Every object that clearing the collections deletes, an object held twice listed twice;
    // the objects these own in turn (buttons, menu entries) go with them.
    static std::vector<CObject*> OwnedObjects(const UserFileCollections& users);
    static std::vector<CObject*> OwnedObjects(const IconicFileCollections& iconic,
                                              const std::vector<CVorn*>& recorders);
    static std::vector<CObject*> OwnedObjects(const NonIconicFileCollections& nonIconic);
    // Deletes each object once, however often it is listed.
    static void DeleteObjects(std::vector<CObject*> objects);
    // After a file is read: each object kept where the file first files it, so that clearing
    // deletes it exactly once. A second filing is dropped (a map listing itself too); an
    // object that nothing holds is filed by its own number or name when that place is free,
    // and dropped otherwise. Changes only the fresh collections and the objects of `ar`.
    static void RepairUsers(CArchive& ar, UserFileCollections& users, FileRepairs& repairs);
    static void RepairIconic(CArchive& ar, IconicFileCollections& iconic, FileRepairs& repairs);
    static void RepairNonIconic(CArchive& ar, NonIconicFileCollections& nonIconic,
                                FileRepairs& repairs);

    void DeleteAllObjects();

    // What a restricted login took out of the document (CLocatorDoc_Withheld.cpp).
    struct WithheldSites {
        struct Map {
            std::string key;
            CObject* plan = nullptr; // with its list as read
            // Sites of its list that document maps hold (alarms, cameras, auxiliary sites):
            // a site deleted meanwhile is dropped from the list before it is written.
            std::vector<CObject*> shared;
        };
        struct Listed {
            std::string mapKey;
            CPlan* plan = nullptr; // a map the user sees
            CObject* site = nullptr;
            size_t index = 0; // its place in the list
            bool shared = false;
        };
        struct Camera {
            uint16_t number = 0;
            CObject* camera = nullptr;
        };
        struct ScreenSite {
            CObject* site = nullptr;
            size_t index = 0;
        };
        std::vector<Map> maps;
        std::vector<Listed> listed;
        std::vector<Camera> cameras;
        std::vector<ScreenSite> screen;

        bool empty() const {
            return maps.empty() && listed.empty() && cameras.empty() && screen.empty();
        }
    };
    // Storing the iconic collections with what is withheld put back in its place for the
    // write, and taken out again afterwards (also when the write fails).
    void SerializeIconicWithWithheld(CArchive& ar);
    // Puts the withheld sites back and returns what it put back; changes nothing and says
    // why in `refusal` when a map or camera made meanwhile took the place of one.
    struct RestoredSites {
        std::vector<size_t> maps;
        std::vector<size_t> listed;
        std::vector<size_t> cameras;
        std::vector<size_t> screen;
    };
    RestoredSites RestoreWithheld(std::string& refusal);
    void WithholdAgain(const RestoredSites& restored);
    // Trims the document for `user` (steps of the login for a user without "Program Button").
    void TrimForUser(CUserSetup& user);
    // Drops from the withheld lists the shared sites that the document no longer holds.
    void PruneWithheld();
    // Every object the withheld entries own, for clearing.
    std::vector<CObject*> WithheldObjects() const;
    // The map of that name among the document's and the withheld maps, or null.
    CSite* FindAnyPlan(const std::string& name) const;
    void ForgetRunTimePointers();
    // Before `site` is deleted: the run-time pointers to it (the live camera, the current
    // auxiliary site and its buttons, the new site) are let go.
    void ForgetPointersTo(const CObject* site);

    std::array<bool, 4> m_fileWhole{}; // by DataFileKind
    std::vector<std::string> m_repairs;

    CWordArray m_ActiveAlarms; // under AlarmLock()

    int m_nChangeDepth = 0; // open CollectionChange scopes
    WithheldSites m_Withheld;
    bool m_bWithheldRestored = false; // while a save has put them back
    std::function<void(const CLocatorDoc&)> m_collectionsChanged;
    PlacementDialogs m_placementDialogs;
    DomeCallUp m_domeCallUp;
    WindowHost m_windowHost;
};

// The one open document; none before the application registers it.
CLocatorDoc* GetLocatorDoc();
void SetLocatorDoc(CLocatorDoc* doc);

// Remaining cycles of the blink thread's pause after a change of map: whoever changes the map
// sets it from "pauseblink" (Profile::PauseBlink); the blink thread counts it down and the map
// view clears it when it has redrawn the old map's sites.
std::atomic<int>& BlinkPauseCount();

// The alarm lock: guards every document's active-alarm list and its count, and the lookup of
// the document by other threads. It lives until the process ends.
mor::win::CCriticalSection& AlarmLock();

// Whether a user is logged in (the application's m_bLoggedIn); clearing the document empties
// the active alarms only then. The application installs its query; without one nobody is.
void SetLoggedInQuery(std::function<bool()> query);
