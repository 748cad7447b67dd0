#pragma once
// Opening a file in the program the desktop uses for its kind (the shell's "open" action):
// the file's URL is handed to the desktop's opener as one argument, never through a shell.

#include <filesystem>
#include <string>

// The file's "file://" URL as the opener gets it: the bytes of its name on disk, percent-encoded.
std::string FileUrl(const std::filesystem::path& file);

// False when there is no such file, or the desktop has no program for it or it could not be
// started.
bool ShellOpenFile(const std::filesystem::path& file);
