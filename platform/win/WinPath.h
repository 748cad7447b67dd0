#pragma once
// The system's Windows paths ("c:\korvan32\data\kor.2nd") on this machine: each drive letter is
// a folder under one drive root (like a Wine prefix's drive_c), backslashes become slashes,
// and existing files and folders are found without regard to case, as Windows finds them.

#include "platform/base/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace mor::win {

// The folder that holds one folder per drive letter ("c:" is <root>/c): the environment
// variable MOR_DRIVE_ROOT, else $XDG_DATA_HOME/morvest/drives, else
// ~/.local/share/morvest/drives. Read at every call, so a test can point it elsewhere.
std::filesystem::path DriveRoot();

// Maps a Windows path to a native one under `driveRoot`:
//  - "x:\a\b" and "x:a\b" lie in <driveRoot>/x; a path rooted without a drive ("\a") lies on c:;
//  - a relative path ("data\kor.2nd") stays relative to the current folder;
//  - a path that starts with '/' is already native and is returned unchanged;
//  - '\' and '/' both separate; empty and "." parts are dropped; ".." never climbs above the
//    drive folder (as "c:\.." is "c:\" on Windows), while a relative path keeps its leading
//    ".." and climbs from the current folder;
//  - each part that exists is taken with its case on disk; from the first part that does not
//    exist on, the parts keep the case given;
//  - a trailing separator is kept (a folder prefix such as "c:\korvan32\graphics\").
// Network paths ("\\server\share") and texts with a NUL byte are refused.
Result<std::filesystem::path> ToNativePath(std::string_view windowsPath,
                                           const std::filesystem::path& driveRoot);
Result<std::filesystem::path> ToNativePath(std::string_view windowsPath);

// The reverse, for showing a native path in the system's own form: a path under a drive
// folder of `driveRoot` becomes "x:\..."; anything else is refused.
Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath,
                                  const std::filesystem::path& driveRoot);
Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath);

// A text about a file (an error's message) that names it as it lies here, `native`, mapped
// from `windowsPath`: the file, and the folder it lies in, named again as the caller wrote
// them ("File 'c:\data\a.rdb' not found."). A native `windowsPath` leaves the text as it is.
std::string NamedAsGiven(std::string text, std::string_view windowsPath,
                         const std::filesystem::path& native);
// The same for `windowsPath` mapped under DriveRoot() now.
std::string NamedAsGiven(std::string text, std::string_view windowsPath);

// Whether `path` names something inside `folder` (at any depth below it, never the folder
// itself), both Windows or native paths mapped as above: compared part by part without regard
// to case, as Windows compares names, so that "c:\korvan32\graphics2\a.bmp" is not inside
// "C:\Korvan32\Graphics\". A path that cannot be mapped is inside nothing.
bool IsInsideFolder(std::string_view path, std::string_view folder,
                    const std::filesystem::path& driveRoot);
bool IsInsideFolder(std::string_view path, std::string_view folder);

} // namespace mor::win
