// The console's own resources: the main menu (resource 128 for the frame, 129 for the map and
// report template), the strings the frame and its bars show, and the top bar's logo.

#include "console/app/CMor3App.h"

#include "console/frame/FrameResources.h"
#include "console/mapview/CLocatorView.h"
#include "console/mapview/MapViewResources.h"
#include "console/mapview/MultiplexerMenus.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/MenuTemplate.h"
#include "platform/afx/Resources.h"

#include <mutex>

namespace {

// Builds the console's menus, strings and logo in code and registers them under numeric ids, in
// place of a compiled resource script. MainMenuItems nests entries made by Item and Separator into
// one menu tree, and RegisterConsoleResources hands that tree over with the recorder menu, the
// strings and the logo's drawing function. It then calls the registrations of the map view, the
// frame and the drag cursors. All of it runs once per process, so a resource added here belongs
// inside that one guarded block.
constexpr UINT kSeparator = MF_SEPARATOR;

// Sets only text and id; the other members keep their defaults, which makes the entry a plain
// command without a submenu.
MenuItemTemplate Item(const char* text, UINT id) {
    return {.text = text, .id = id};
}

MenuItemTemplate Separator() {
    // The flag is what makes this a dividing line; the id is 0 because a separator sends no
    // command.
    return {.text = "", .id = 0, .items = {}, .flags = kSeparator};
}

// Returns a new tree on each call, so the two menus built from it share nothing. The ids tie the
// entries to their handlers: 32778 under "System Info", for instance, is mapped in
// MapReportCommands to report kind 0. An id changed here alone would leave its entry without that
// handler. The texts of the pop-ups are keys as well, so rewording "H1" or "Dbl" would break the
// search for them.
std::vector<MenuItemTemplate> MainMenuItems() {
    return {
        {.text = "Log", .items = {Item("Close Station", 32821), Item("Log-Out", 32820)}},
        {.text = "Video",
         .items = {Item("Full Screen ", 32773), Item("Video Off", 32774), Item("1/3 Screen", 32775),
                   Separator(), Item("Brightness", 32776), Item("Freeze/Unfreeze  Video", 33031),
                   Item("Clear All Alarms", 32863), Separator(), Item("Video Hold", 32856),
                   Item("Refresh Screen", 32885)}},
        {.text = "Pr. Chcs",
         .items = {Item("Activity Log", 33000),
                   Item("Alarm Responses", 33001),
                   Item("Edit Map", 33002),
                   Item("New Map", 33011),
                   Item("Monitor Plan", 33010),
                   Item("Initial Setup", 33003),
                   Item("Keypads", 33004),
                   Item("Macro", 33005),
                   Item("Function Description", 33021),
                   Item("Varnex III Switcher", 33006),
                   Item("Time Schedule", 33020),
                   Item("Users", 33023),
                   Item("Test Map Sizes", 33030),
                   Separator(),
                   {.text = "Open On Log-In",
                    .items = {Item("Iconic File", 33007), Item("Users File", 33008),
                              Item("Non-Iconic File", 33009)}},
                   Item("Save All", 33012),
                   Item("Save Iconics (*.2nd) As", 33013),
                   Item("Save User File (*.1st) As", 33014),
                   Item("Save Non-Iconics (*.3rd) As", 33015),
                   {.text = "System DownLoad",
                    .items = {Item("Camera Titles Only", 33016), Item("Switchers Only", 33017),
                              Item("Receivers Only", 33018)}},
                   Separator(),
                   Item("Ignore Serial Handshaking", 33022)}},
        {.text = "Help",
         .items = {{.text = "System Info",
                    .items = {Item("Alarms", 32778), Item("PTZ Recvrs", 32779),
                              Item("Sites", 32780), Item("Users", 32781),
                              Item("Alarm Time Schedule", 32782), Item("Site Time Schedule", 33032),
                              Item("Exit System Info", 32783)}},
                   Item("Reconnect Net/List Slaves", 32784),
                   Item("Reinitialize Serial Comm.", 32862),
                   Separator(),
                   Item("About Korvane", 57664)}},
        // The map view's pop-ups, found by their text.
        {.text = "H1",
         .items = {Item("Shunt", 32843), Item("Arm", 32844), Item("Group Shunt", 32845),
                   Item("Group Arm", 32846), Item("List Group", 32847), Item("Instructions", 32848),
                   Item("Stand By", 32888)}},
        {.text = "Mon",
         .items = {Item("Site Select", 32828), Item("Sequence 1", 32829), Item("Sequence 2", 32838),
                   Item("Sequence 3", 32839), Item("Sequence 4", 32840),
                   Item("Alarm-On/Off", 32830)}},
        // Rebuilt for each universal multiplexer from its own entries.
        {.text = "UnivMux", .items = {Item("Site Select", 32865)}},
        {.text = "vcr",
         .items = {Item("Play", 32889), Item("Fast Forward", 32890), Item("Rewind", 32891),
                   Item("Stop", 32892), Item("Record", 32983), Item("Pause", 32984)}},
        MultiplexerMenu(),
        // Programming mode: the site double-clicked on the map.
        {.text = "Dbl",
         .items = {Item("Clear Setup", 32861), Item("Delete", 32849), Item("Properties", 32851),
                   Item("Renumber", 32850), Item("Add Macro", 32886)}},
    };
}

// The logo of the top bar: a dark panel with the product's name.
void DrawLogo(CDC& dc) {
    // The panel must match the size registered with this function, 145 by 43; a change to one
    // needs the same change to the other, or the logo is cut off or leaves a bare edge.
    const CRect panel(0, 0, 145, 43);
    dc.FillSolidRect(&panel, RGB(0, 40, 96));
    // With a transparent background only the letters are drawn over the filled panel.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect text = panel;
    // DT_VCENTER works only together with DT_SINGLELINE, so the two flags must stay together.
    dc.DrawText("Korvane", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

} // namespace

// In the recorder menu the entries "1" to "4" have no commands. They hold the places between
// "Vorn" at position 0 and "Search" at position 5, so removing one would move "Search" away from
// the position it is picked by.
void CMor3App::RegisterConsoleResources() {
    static std::once_flag once;
    // Later calls do nothing, and a call from a second thread waits until the first has finished.
    // If a registration throws, the flag stays unset and the next call runs the whole block again
    // from the top.
    std::call_once(once, [] {
        // Both ids get the same entries, so the menu does not change between the bare frame and an
        // open map or report.
        RegisterMenuTemplate(MenuTemplate{.id = 128, .items = MainMenuItems()});
        RegisterMenuTemplate(MenuTemplate{.id = 129, .items = MainMenuItems()});
        // A right-clicked camera that is linked to a recorder (0), and the searches of a
        // connected recorder window (5); the search texts say how far back each plays.
        RegisterMenuTemplate(MenuTemplate{
            .id = CLocatorView::kRecorderMenu,
            .items = {
                {.text = "Vorn",
                 .items = {Item("MonitorScreen", 33178), Item("Vorn Playback", 33179)}},
                {.text = "1"},
                {.text = "2"},
                {.text = "3"},
                {.text = "4"},
                {.text = "Search",
                 .items = {Item("Last 1 min.", 33128), Item("Last 5 min.", 33129),
                           Item("Last 15 min.", 33130), Item("From Start to Stop", 33131)}}}});
        mor::afx::RegisterString(128, "Korvane");
        // Seven fields separated by line breaks, in the order MFC uses for document templates, so
        // their position gives them their meaning. The first, the window title, is empty on
        // purpose; without its leading break each later field would move up by one. The fourth is
        // the file filter and the fifth its extension, ".2nd".
        mor::afx::RegisterString(129, "\nMor3\nMor3\nMor3 Files (*.2nd)\n.2nd\nMor3.Document\n"
                                      "Mor3 Document");
        mor::afx::RegisterString(57344, kAppName);
        mor::afx::RegisterString(32859, "USER");
        mor::afx::RegisterString(32860, "TIME");
        // What is registered is a size and a drawing function, not a finished bitmap.
        mor::afx::RegisterDrawnImage(mor::afx::ResourceKind::Bitmap, 1321, CSize(145, 43),
                                     DrawLogo);
        RegisterMapViewResources();
        RegisterFrameResources();
        RegisterDragCursors();
    });
}
