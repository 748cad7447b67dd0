#pragma once
// Opening a file in the program the desktop uses for its kind (the shell's "open" action):
// the file's URL is handed to the desktop's opener as one argument, never through a shell.

#include <filesystem>

// False when the desktop has no program for it or it could not be started.
bool ShellOpenFile(const std::filesystem::path& file);
