#pragma once
// The sample site: a small but complete site for trying the console and for tests. Three maps
// (an overview and two floors) with fixed cameras, domes with presets and buttons, alarm
// contacts (one of them off the maps), auxiliary sites, monitors, a multiplexer, a recorder
// with cameras on its inputs and links between the maps; two users; schedules; response
// texts, function names and macros; the initial-setup record. Written through the document's
// own save into the data files under a drive root, with the map pictures and the title
// picture beside them.

#include "platform/base/Result.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

class CLocatorDoc;

namespace samplesite {

struct SampleLogin {
    const char* m_user;     // typed at login
    const char* m_fullName; // the key of the user record
    const char* m_password;
};

// Holds all 19 privileges.
inline constexpr SampleLogin kAdministrator{"admin", "Site Administrator", "korvane"};
// Watches and answers alarms: no programming, users or setup.
inline constexpr SampleLogin kOperator{"oper", "Duty Operator", "watch"};

// The privilege names a user's rights are keyed by, in the order the users dialogs list them.
std::span<const char* const> PrivilegeNames();
// The privileges of the sample operator.
std::span<const char* const> OperatorPrivileges();

// Where the sample lives, as the console names it (its profile defaults).
inline constexpr const char* kUserFile = "c:\\korvan32\\data\\kor.1st";
inline constexpr const char* kDataFile = "c:\\korvan32\\data\\kor.2nd";
inline constexpr const char* kThirdFile = "c:\\korvan32\\data\\kor.3rd";
inline constexpr const char* kGraphicsFolder = "c:\\korvan32\\graphics\\";
inline constexpr const char* kUsersFolder = "c:\\korvan32\\users";
// The console's working folder: the title picture "splash.bmp" lies here.
inline constexpr const char* kWorkFolder = "c:\\korvan32";

// Map names and their picture files.
inline constexpr const char* kOverviewMap = "Overview";
inline constexpr const char* kGroundFloorMap = "Ground Floor";
inline constexpr const char* kFirstFloorMap = "First Floor";

// Fills an empty document with the sample site.
void BuildSampleSite(CLocatorDoc& doc, bool timeSchedules = true);

struct WriteOptions {
    std::filesystem::path m_driveRoot; // the folder that holds one folder per drive letter
    bool m_force = false;              // replace a sample site written before
    // The time schedules (the perimeter's arming, the corridor dome's macro). A console logging
    // in catches up on the day's schedules at once, which sends the dome's macro: tests of other
    // things leave them out so that what is sent does not depend on the time of day.
    bool m_timeSchedules = true;
};

struct WrittenSite {
    std::filesystem::path m_userFile;
    std::filesystem::path m_dataFile;
    std::filesystem::path m_thirdFile;
    std::filesystem::path m_graphicsFolder;
    std::filesystem::path m_workFolder;
    std::vector<std::filesystem::path> m_files; // every file written, data files last
};

// Writes the pictures and the three data files under the drive root (made absolute first).
// Without m_force, when any of these files exists already nothing is written.
mor::Result<WrittenSite> WriteSampleSite(const WriteOptions& options);

} // namespace samplesite
