/*
 * Keeps handlers under the pair of command number and source, and runs the one that fits what is
 * open. Add must come before Run for a source to have any effect; entries it refuses become
 * findings for SelfCheck instead of stopping the rest.
 */
#include "readerctl/core/SourceCommands.h"

#include "platform/win/Warning.h"

namespace mor::readerctl {

const char* NameOf(CommandSource source) {
    switch (source) {
    case CommandSource::None:
        break;
    case CommandSource::Unit:
        return "unit";
    case CommandSource::RawFile:
        return "raw file";
    case CommandSource::Clip:
        return "clip";
    case CommandSource::Database:
        return "database";
    }
    return "nothing open";
}

void SourceCommandHandlers::Add(SourceHandlers handlers) {
    for (SourceHandler& handler : handlers) {
        const std::string name =
            "Custom " + std::to_string(handler.command) + " (" + NameOf(handler.source) + ")";
        if (handler.source == CommandSource::None || !handler.act) {
            m_findings.push_back(name + ": a handler without its source or its work");
            continue;
        }
        // emplace leaves an existing entry alone, which is how the first handler wins.
        if (!m_handlers.emplace(std::pair{handler.command, handler.source}, std::move(handler.act))
                 .second) {
            m_findings.push_back(name + ": given twice");
        }
    }
}

const CommandAction* SourceCommandHandlers::Find(int16_t command, CommandSource source) const {
    // The pointer handed out stays valid when Add brings more handlers, because a map does not
    // move its entries.
    auto found = m_handlers.find({command, source});
    return found == m_handlers.end() ? nullptr : &found->second;
}

Result<int32_t> SourceCommandHandlers::Run(ControlContext& control, const CommandCall& call,
                                           CommandSource source) const {
    // Tested before the lookup, since Add stores nothing for None and the lookup would log a
    // warning.
    if (source == CommandSource::None) {
        return 0;
    }
    const CommandAction* act = Find(call.command, source);
    if (act == nullptr) {
        win::ReportWarning("Vidmora: Custom " + std::to_string(call.command) + " (" +
                           NameOf(source) + ") is not available yet: nothing done");
        return 0;
    }
    return (*act)(control, call);
}

} // namespace mor::readerctl
