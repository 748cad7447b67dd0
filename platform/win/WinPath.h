#pragma once
// The system's Windows paths ("c:\korvan32\data\kor.2nd") on this machine: each drive letter is
// a folder under one drive root (like a Wine prefix's drive_c), backslashes become slashes,
// and existing files and folders are found without regard to case, as Windows finds them.
// The system's text is code page 1252 and a name on disk is UTF-8, as the shell, the file
// manager and the desktop read it: a name is converted here, in both directions, and nowhere
// else. A name on disk that is not UTF-8 of text 1252 holds (written by an earlier build, or
// copied from elsewhere) is read as 1252, so that it is still found; a decomposed name
// ("e" and U+0301, as macOS writes it) is found as its composed text.

#include "platform/base/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mor::win {

// The folder that holds one folder per drive letter ("c:" is <root>/c): the environment
// variable MOR_DRIVE_ROOT, else $XDG_DATA_HOME/morvest/drives, else
// ~/.local/share/morvest/drives. Read at every call, so a test can point it elsewhere.
std::filesystem::path DriveRoot();

// Whether a text typed or passed as a path is a Windows path ("c:\data\a.rdb", "data\a.rdb",
// "c:a.rdb") rather than a native one: it holds a backslash or starts with a drive ("x:").
bool IsWindowsPath(std::string_view text);

// Maps a Windows path to a native one under `driveRoot`:
//  - "x:\a\b" and "x:a\b" lie in <driveRoot>/x; a path rooted without a drive ("\a") lies on c:;
//  - a relative path ("data\kor.2nd") stays relative to the current folder;
//  - a path that starts with '/' is already native and is returned unchanged;
//  - '\' and '/' both separate; empty and "." parts are dropped; ".." never climbs above the
//    drive folder (as "c:\.." is "c:\" on Windows), while a relative path keeps its leading
//    ".." and climbs from the current folder;
//  - each part is the UTF-8 name of its text; a part that exists is taken as it lies on disk
//    (its case, or the 1252 bytes an earlier build named it with); from the first part that
//    does not exist on, the parts keep the case given;
//  - a native path's parts are its text in UTF-8 too, but a part that lies on disk as the
//    bytes given (a name the file system gave) is taken as it is;
//  - a trailing separator is kept (a folder prefix such as "c:\korvan32\graphics\").
// Network paths ("\\server\share") and texts with a NUL byte are refused.
Result<std::filesystem::path> ToNativePath(std::string_view windowsPath,
                                           const std::filesystem::path& driveRoot);
Result<std::filesystem::path> ToNativePath(std::string_view windowsPath);

// The reverse, for showing a native path in the system's own form: a path under a drive
// folder of `driveRoot` becomes "x:\...", each name read back into the system's text;
// anything else is refused, and so is a name holding a character 1252 cannot hold.
Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath,
                                  const std::filesystem::path& driveRoot);
Result<std::string> ToWindowsPath(const std::filesystem::path& nativePath);

// A native path where it enters the system (an argument, a dialog's answer, a container's
// property) in the system's text: ToWindowsPath's form where there is one, else the native
// path with each name read back. A name whose UTF-8 holds a character 1252 cannot hold is
// refused, the message naming the path as it lies on disk (UTF-8) and the character: the
// system could only name it otherwise, and would make or open another file.
Result<std::string> SystemTextOfNativePath(const std::filesystem::path& nativePath,
                                           const std::filesystem::path& driveRoot);
Result<std::string> SystemTextOfNativePath(const std::filesystem::path& nativePath);

// Any native path in the system's text, to show it or to hand on a path that exists: as
// SystemTextOfNativePath, but a name 1252 cannot hold reads as its bytes in 1252 (as
// TextOfNativeName reads it), which leads back to that very name on disk.
std::string TextOfNativePath(const std::filesystem::path& nativePath,
                             const std::filesystem::path& driveRoot);
std::string TextOfNativePath(const std::filesystem::path& nativePath);

// One name on disk (a folder listing's) in the system's text, as an earlier build wrote it or
// another program did: UTF-8 of text 1252 holds read as such (a letter and a combining mark
// as the composed letter: "e" U+0301 is "é"), any other bytes as 1252 - an earlier build's
// name whose bytes happen to read as UTF-8 beyond 1252 too. A name leads back to itself
// (ToNativePath finds it) unless another spelling of its text lies beside it; never an error.
Result<std::string> TextOfNativeName(std::string_view nativeName);
// The same, to show in a list: "Ωmega.raw", "Жmega.raw" and "?mega.raw" are three lines, and
// the text of each opens its own file.
std::string ShownNativeName(std::string_view nativeName);
// As TextOfNativeName, but a name whose UTF-8 holds a character 1252 cannot hold is refused,
// naming the character.
Result<std::string> SystemTextOfNativeName(std::string_view nativeName);

// A name or relative path in the system's text ("café.raw", "sub\\a.bmp") below the native
// `folder`, found as ToNativePath finds each part.
std::filesystem::path NativePathBelow(const std::filesystem::path& folder,
                                      std::string_view relative);

// A text about a file (an error's message) that names it as it lies here, `native`, mapped
// from `windowsPath`: the file, and the folder it lies in, named again as the caller wrote
// them ("File 'c:\data\a.rdb' not found."). A native `windowsPath` leaves the text as it is.
std::string NamedAsGiven(std::string text, std::string_view windowsPath,
                         const std::filesystem::path& native);
// The same for `windowsPath` mapped under DriveRoot() now.
std::string NamedAsGiven(std::string text, std::string_view windowsPath);

// Whether `path` names something inside `folder` (at any depth below it, never the folder
// itself), both Windows or native paths mapped as above: compared part by part without regard
// to case, as Windows compares names (accented letters of 1252 too), so that
// "c:\korvan32\graphics2\a.bmp" is not inside "C:\Korvan32\Graphics\". A path that cannot be mapped
// is inside nothing.
bool IsInsideFolder(std::string_view path, std::string_view folder,
                    const std::filesystem::path& driveRoot);
bool IsInsideFolder(std::string_view path, std::string_view folder);

// Every entry on disk that `nativePath` names as Windows would find it: at each part below its
// drive folder of `driveRoot`, every name that reads as the same text without regard to case
// (its UTF-8 bytes, the 1252 bytes of an earlier build, another case), in name order, with
// `nativePath` itself first when it exists. More than one means Windows would see one file
// where the file system holds several. A path outside the drive root is only itself.
std::vector<std::filesystem::path> SpellingsOnDisk(const std::filesystem::path& nativePath,
                                                   const std::filesystem::path& driveRoot);
std::vector<std::filesystem::path> SpellingsOnDisk(const std::filesystem::path& nativePath);

// The file a Windows path names, for a file the system finds by its name (a stored log, a
// still): the first regular file of SpellingsOnDisk of its mapped path (so the mapped path
// itself when it is one), else the mapped path; refused as ToNativePath refuses.
Result<std::filesystem::path> FileUnderAnySpelling(std::string_view windowsPath);

// A native path named in a message of the system's text (an error, a warning, an event, a
// box): the path as it lies on disk, not mapped to a drive, each name read back into 1252 (a
// name that is not UTF-8 as the 1252 bytes it is) and a character 1252 cannot hold as
// "<U+03A9>". Printed in UTF-8, the line names the file's bytes on disk.
std::string MessageNameOf(const std::filesystem::path& nativePath);

// A name on disk as the operator reads it in a list, with the encoding that tells it from
// another spelling of the same text beside it: "sécu (UTF-8)", "sécu (1252, Earlier Build)".
std::string SpellingLabel(const std::filesystem::path& onDisk);

} // namespace mor::win
