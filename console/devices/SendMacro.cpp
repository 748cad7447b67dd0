/*
 * Cuts a macro's text into 7-character commands and queues the well-formed ones, either joined
 * into one entry or one by one with fillers between; it also finds the macro a reference word
 * names.
 */
#include "console/devices/SendMacro.h"

#include "console/devices/SerialProtocolLog.h"

namespace mor::devices {

int SendMacro(SendQueue& queue, std::string_view macroText, int macroDelay) {
    const size_t tab = macroText.find('\t');
    if (tab == std::string_view::npos) {
        return 0;
    }
    const std::string_view commands = macroText.substr(tab + 1);
    if (commands.size() < SerialCommand::Size) {
        return 0;
    }
    // Integer division drops an incomplete tail: 16 characters make two commands and the last two
    // are ignored.
    const size_t count = commands.size() / SerialCommand::Size;
    std::string together;
    int queued = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view text = commands.substr(i * SerialCommand::Size, SerialCommand::Size);
        if (!SerialCommand::FromText(text).ok()) {
            LogSerialProblem("Macro command skipped: \"" + PrintableBytes(text) + "\"");
            continue;
        }
        ++queued;
        if (macroDelay == 0) {
            together += text;
            continue;
        }
        queue.QueueSerialCommand(std::string(text));
        // A macroDelay of 3 adds two fillers after each command, the last one included; 1 adds
        // none.
        for (int filler = 1; filler < macroDelay; ++filler) {
            queue.QueueSerialCommand(FillerCommand);
        }
    }
    if (!together.empty()) {
        queue.QueueSerialCommand(std::move(together));
    }
    return queued;
}

const std::string* MacroForReference(const std::vector<std::string>& macros, int word) {
    // Word 513 names macro 1; 512 would be entry 0, which is never handed out.
    const long number = static_cast<long>(word) - 512;
    if (number < 1 || number >= static_cast<long>(macros.size())) {
        return nullptr;
    }
    return &macros[static_cast<size_t>(number)];
}

} // namespace mor::devices
