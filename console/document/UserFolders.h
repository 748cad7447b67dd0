#pragma once
// Where a user's files go, derived in one place from the users folder (the profile value
// "userlog", default "c:\korvan32\users"): the user's folder of activity logs below it, one
// log file per login named by the login's time, and the folder of captured stills beside it
// ("capture" under the same parent). All paths are Windows paths, in lower case.
//
// A user name becomes a folder name that can never leave its folder: a name of 1 to 8
// letters, digits, '_' or '-' is used as it is, in lower case; any other name (longer, or
// holding a blank, a dot, a separator or anything else) gets up to 8 of its safe characters,
// '~' and 16 hex digits of a hash of the whole name, so that no two names share a folder
// unless they differ only in case within 8 characters.

#include <ctime>
#include <string>
#include <string_view>

namespace UserFolders {

inline constexpr const char* kDefaultUsersFolder = "c:\\korvan32\\users";

// The users folder: `setting`, or the default when it is empty; without a trailing
// separator.
std::string UsersFolder(std::string_view setting);

// The folder name of a user name.
std::string FolderNameOf(std::string_view userName);

// "<users folder>\<folder name>".
std::string ActivityLogFolder(std::string_view usersFolder, std::string_view userName);

// Month, day, hour and minute of the login, two digits each, a point and the seconds:
// "04181405.09" for 14:05:09 on 18 April.
std::string ActivityLogFileName(const std::tm& login);

// "<parent of the users folder>\capture": the folder of every user's stills.
std::string CaptureRoot(std::string_view usersFolder);

// "<capture root>\<folder name>".
std::string CaptureFolder(std::string_view usersFolder, std::string_view userName);

// Whether `name` is a folder name FolderNameOf can give (so one that never leaves its
// folder).
bool IsUserFolderName(std::string_view name);

// The user's folder of an activity log file: the folder name when `logPath` is
// "<users folder>\<folder name>\<file>" (compared without regard to case), else empty.
std::string UserFolderOfLog(std::string_view usersFolder, std::string_view logPath);

// The month folder below the capture folder ("03"), and the still's file name: day, hour,
// minute and second, two digits each, and ".tga" ("05140709.tga").
std::string CaptureMonthFolderName(const std::tm& when);
std::string CaptureFileName(const std::tm& when);
// Whether a file name is one CaptureFileName makes (eight digits and ".tga", any case).
bool IsCaptureFileName(std::string_view name);

} // namespace UserFolders
