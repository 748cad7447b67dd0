/*
 * Keeps command rows in a map keyed by entry, number and branch, and runs the one that answers a
 * call. Add refuses rows that would make a lookup ambiguous and records each refusal as a finding;
 * Find relies on that. Run turns a failing row into a warning and a 0, which is also the answer
 * for an unknown command.
 */
#include "readerctl/control/CommandTable.h"

#include "platform/win/Warning.h"

#include <exception>

namespace mor::readerctl {

namespace {

std::string NameOf(CommandEntry entry, int16_t command, SourceBranch branch) {
    std::string name = entry == CommandEntry::CustomWithString ? "CustomWithString " : "Custom ";
    name += std::to_string(command);
    switch (branch) {
    case SourceBranch::Any:
        break;
    case SourceBranch::LocalFile:
        name += " (local file)";
        break;
    case SourceBranch::Unit:
        name += " (unit)";
        break;
    case SourceBranch::Database:
        name += " (database)";
        break;
    }
    return name;
}

} // namespace

SourceBranch CurrentSourceBranch(const SourceState& source, const LinkOptions& link) {
    // A live link wins over what is open: with the link up and a clip open the answer is still
    // Unit.
    if (link.linkUp) {
        return SourceBranch::Unit;
    }
    switch (source.diskMap) {
    case DiskMapSource::Clip:
    case DiskMapSource::RawFile:
        return SourceBranch::LocalFile;
    case DiskMapSource::UnitDisk:
        return SourceBranch::Unit;
    case DiskMapSource::Database:
        return SourceBranch::Database;
    case DiskMapSource::None:
        break;
    }
    return SourceBranch::Any; // nothing open: no branch answers
}

void CommandTable::Add(CommandRows rows) {
    for (CommandRow& row : rows) {
        const std::string name = NameOf(row.entry, row.command, row.branch);
        if (row.entry == CommandEntry::None || !row.act) {
            m_findings.push_back(name + ": a row without its entry or its work");
            continue;
        }
        // A row for Any clashes with a row of a single branch and the other way round, while Unit
        // and Database rows of one number live side by side.
        bool clash = m_rows.contains({row.entry, row.command, row.branch});
        if (row.branch == SourceBranch::Any) {
            for (SourceBranch b :
                 {SourceBranch::LocalFile, SourceBranch::Unit, SourceBranch::Database}) {
                clash = clash || m_rows.contains({row.entry, row.command, b});
            }
        } else {
            clash = clash || m_rows.contains({row.entry, row.command, SourceBranch::Any});
        }
        if (clash) {
            m_findings.push_back(name + ": given twice");
            continue;
        }
        // The key is built from copies before the row is moved into the map, as std::move alone
        // moves nothing.
        m_rows.emplace(Key{row.entry, row.command, row.branch}, std::move(row));
    }
}

const CommandRow* CommandTable::Find(CommandEntry entry, int16_t command,
                                     SourceBranch branch) const {
    // Add never lets an Any row and a branch row share a command, so trying Any first cannot hide
    // a branch row.
    if (auto any = m_rows.find({entry, command, SourceBranch::Any}); any != m_rows.end()) {
        return &any->second;
    }
    if (branch == SourceBranch::Any) {
        return nullptr;
    }
    auto found = m_rows.find({entry, command, branch});
    return found == m_rows.end() ? nullptr : &found->second;
}

int32_t CommandTable::Run(ControlContext& control, CommandEntry entry, const CommandCall& call,
                          SourceBranch branch) const {
    const CommandRow* row = Find(entry, call.command, branch);
    if (row == nullptr) {
        return 0;
    }
    // The container never hears a failure of a generic entry: the row is skipped and told.
    std::string why;
    try {
        Result<int32_t> result = row->act(control, call);
        if (result) {
            return result.value();
        }
        why = result.error().message;
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "an unknown error";
    }
    // row->branch is the branch the row was given with: a row for Any logs no branch, even when
    // called for Unit.
    win::ReportWarning("Vidmora: " + NameOf(entry, call.command, row->branch) + " failed: " + why);
    return 0;
}

} // namespace mor::readerctl
