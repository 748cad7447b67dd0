#include "readerctl/unitlink/UnitFiles.h"

#include "platform/win/FileIo.h"
#include "platform/win/ProgramLauncher.h"
#include "platform/win/WinPath.h"
#include "readerctl/core/ControlSettings.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace mor::readerctl {

namespace {

Result<std::filesystem::path> UnitFilePath(const ControlSettings& settings, const char* name) {
    return win::ToNativePath(settings.FilePath(name));
}

} // namespace

Result<void> WriteUnitFile(const ControlSettings& settings, const char* name,
                           std::span<const uint8_t> data) {
    // Without a data folder the name would stand for a file at the drive's root.
    if (settings.DataFolder.empty()) {
        return MakeError("no data folder has been given to the control");
    }
    const Result<std::filesystem::path> file = UnitFilePath(settings, name);
    if (!file) {
        return file.error();
    }
    std::string text;
    text.reserve(data.size());
    for (const uint8_t byte : data) {
        if (byte != 0) {
            text.push_back(static_cast<char>(byte));
        }
    }
    return win::WriteFileAtomically(file.value(), text);
}

Result<void> ShowUnitFile(const ControlSettings& settings, const char* name) {
    // Without a data folder the name would stand for a file at the drive's root.
    if (settings.DataFolder.empty()) {
        return Ok();
    }
    const Result<std::filesystem::path> file = UnitFilePath(settings, name);
    if (!file) {
        return file.error();
    }
    // Only a file is handed to the viewer: a folder of the name opens nothing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file.value(), error)) {
        return Ok();
    }
    const std::string& viewer = settings.Registry.AppFilePath;
    if (viewer.empty()) {
        return win::OpenInViewer(file.value());
    }
    // A program named with a folder is a path in the system's form; a bare name is looked for
    // on the search path.
    std::string program = viewer;
    if (viewer.find_first_of("\\:") != std::string::npos) {
        const Result<std::filesystem::path> native = win::ToNativePath(viewer);
        if (!native) {
            return native.error();
        }
        program = native.value().string();
    }
    return win::StartProgram(program, {file.value().string()});
}

} // namespace mor::readerctl
