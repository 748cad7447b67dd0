#pragma once
// The dialogs the main frame and the top bar open, reached through one narrow interface: each
// is a function the dialog's own library plugs in at start-up. A dialog not plugged in is not
// available, and its command says so to the operator.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The dialog codes (IDOK, IDCANCEL) are the framework's; 10 is the events dialog's "show this
// capture".
namespace ConsoleDialogResult {
inline constexpr int ShowCapture = 10;
} // namespace ConsoleDialogResult

struct ConsoleDialogs {
    // The switcher programming of the monitors chosen on the monitor tool bar.
    struct SwitcherTarget {
        std::string heading;
        int monitor = -1;          // the one monitor programmed, or -1 for several
        std::vector<int> selected; // 64 entries, 1 for a selected monitor
    };
    // What the new map dialog returns.
    struct NewMap {
        std::string name;
        std::string picture;
        uint16_t settings = 0;
    };
    // What the map list returns with IDOK.
    struct MapChoice {
        enum class Kind { Picked, Previous, Overview };
        Kind kind = Kind::Picked;
        std::string picked;
        std::string overview; // the overview map's name; empty when there is none
    };
    // The active-alarm list: the sites listed; with IDOK the map to go to.
    struct ActiveAlarms {
        std::vector<int> alarms;
        std::string map;
    };

    std::function<int()> alarmResponses;
    std::function<int()> macros;
    std::function<int()> functionDescription;
    std::function<int()> mapSetup;
    std::function<int()> initialSetup;
    std::function<int()> monitorPlan;
    std::function<int()> timeSchedule;
    std::function<int()> users;
    std::function<int(NewMap&)> newMap;
    std::function<int(const SwitcherTarget&)> switcher;
    // The activity log browser: with IDOK, the stored activity log of the login chosen (empty
    // when the line names no login file of a user) and the very file of the line on disk
    // (empty when the line is none the browser listed).
    std::function<int(std::string& file, std::filesystem::path& onDisk)> activityLog;
    // The events dialog, on the event list (`file` empty) or on an activity log file, opened
    // where it lies (`onDisk`, else found from `file`); with ShowCapture, the capture file to
    // show.
    std::function<int(const std::string& file, const std::filesystem::path& onDisk,
                      std::string& capture)>
        events;
    // The map list, given the previous map's name (empty: "Previous" is not offered).
    std::function<int(const std::string& previous, MapChoice& choice)> mapList;
    std::function<int(ActiveAlarms& alarms)> activeAlarms;

    // Not dialogs, but reached the same way until their windows exist: whether the system
    // information report window shows; full-screen video with its caption (`still`: the
    // caption names a capture file to show); the video window's still of the live camera,
    // saved for `when` (false when it could not be written).
    std::function<bool()> reportShown;
    std::function<void(const std::string& caption, bool still)> showFullVideo;
    std::function<bool(const std::tm& when)> saveStill;
};
