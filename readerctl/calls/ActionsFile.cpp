/*
 * Converts a list of actions to and from text with one action per line, and reads such a list from
 * a file, treating a file that is not there as an empty list.
 */
#include "readerctl/calls/ActionsFile.h"

#include "platform/vb/VbTextFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace mor::readerctl {

std::vector<std::string> ParseActions(std::string_view text) {
    return vb::SplitLines(text);
}

std::string ActionsFileText(const std::vector<std::string>& actions) {
    std::string text;
    for (const std::string& action : actions) {
        // The last action gets its line end too: "A" and "B" become "A\r\nB\r\n", and an empty
        // list gives empty text.
        text += action + "\r\n";
    }
    return text;
}

Result<std::vector<std::string>> ReadActionsFile(const std::string& name) {
    if (name.empty()) {
        return std::vector<std::string>();
    }
    const Result<std::filesystem::path> native = win::ToNativePath(name);
    std::error_code error;
    if (!native || !std::filesystem::is_regular_file(native.value(), error)) {
        return std::vector<std::string>(); // a folder or nothing: no actions yet
    }
    const Result<std::optional<std::string>> text = win::ReadFileIfExists(native.value());
    if (!text) {
        return text.error();
    }
    // The file can vanish between the check above and the read; that too means no actions, not an
    // error.
    if (!text.value()) {
        return std::vector<std::string>();
    }
    return ParseActions(*text.value());
}

} // namespace mor::readerctl
