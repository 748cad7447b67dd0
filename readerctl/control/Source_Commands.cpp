// The rows of the commands that act by what is open: each picks the source by its own rule and
// runs the handler that source registered (SourceCommands.h). The rules:
//   1          where the disk table comes from, linked or not: the clip, the raw file, the
//              unit's disk or the database; nothing with no table.
//   122, 123,  a linked unit; else the open raw file or clip; else the database, whose
//   127        handler answers only while one is open.
// 127 stores the search's time range first, and for a unit or a database empties the results
// of the search before; its handlers do the rest.
#include "readerctl/control/Vidmora.h"

#include "readerctl/core/SharedTables.h"

namespace mor::readerctl {

namespace {

CommandSource SourceOfDiskMap(const SourceState& source) {
    switch (source.diskMap) {
    case DiskMapSource::Clip:
        return CommandSource::Clip;
    case DiskMapSource::RawFile:
        return CommandSource::RawFile;
    case DiskMapSource::UnitDisk:
        return CommandSource::Unit;
    case DiskMapSource::Database:
        return CommandSource::Database;
    case DiskMapSource::None:
        break;
    }
    return CommandSource::None;
}

CommandSource LinkedOrOpenSource(const SourceState& source, const LinkOptions& link) {
    if (link.linkUp) {
        return CommandSource::Unit;
    }
    switch (source.diskMap) {
    case DiskMapSource::Clip:
        return CommandSource::Clip;
    case DiskMapSource::RawFile:
        return CommandSource::RawFile;
    default:
        return CommandSource::Database;
    }
}

} // namespace

CommandRows Vidmora::SourceRows() {
    using E = CommandEntry;
    using B = SourceBranch;
    auto linkedOrOpen = [this](ControlContext& control, const CommandCall& call) {
        return m_sourceHandlers.Run(control, call, LinkedOrOpenSource(Source(), CurrentLink()));
    };
    return {
        {E::Custom, kGoToBlockCommand, B::Any,
         [this](ControlContext& control, const CommandCall& call) {
             return m_sourceHandlers.Run(control, call, SourceOfDiskMap(Source()));
         }},
        {E::Custom, kGoToTimeCommand, B::Any, linkedOrOpen},
        {E::Custom, kGoToPositionCommand, B::Any, linkedOrOpen},
        {E::Custom, kSearchCommand, B::Any,
         [this](ControlContext& control, const CommandCall& call) {
             SearchParameters& search = Tables().Search;
             search.SearchStartTime = UnitTime(call.param1);
             search.SearchStopTime = UnitTime(call.param2);
             const CommandSource source = LinkedOrOpenSource(Source(), CurrentLink());
             if (source == CommandSource::Unit || source == CommandSource::Database) {
                 ResetSearchResults();
             }
             return m_sourceHandlers.Run(control, call, source);
         }},
    };
}

} // namespace mor::readerctl
