/*
 * Turns a data file's extension into the ordered list of collections stored in it, and builds an
 * empty container for an entry of that list. Control runs from path to kind, from kind to table,
 * and from a table entry's kind to a new collection, which the caller then owns. The tables are
 * constants with static storage, so a span of them stays valid for the whole run. An unrecognised
 * extension ends as an empty span, not as an error.
 */
#include "console/site/DataFileLayout.h"

#include "console/site/CSiteList.h"
#include "console/site/SiteClasses.h"

#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/StringArray.h"
#include "platform/base/Format.h"

#include <array>

namespace {

constexpr std::array<DataFileCollection, 1> kUserFile = {{
    {"m_Users", CollectionKind::StringToObject},
}};

// Row order is file order: moving a row or changing its kind makes a reader that follows this
// table take one collection's bytes for another's.
constexpr std::array<DataFileCollection, 7> kIconicFile = {{
    {"m_AlarmSites", CollectionKind::WordToObject},
    {"m_OffMapAlarms", CollectionKind::WordToObject},
    {"m_Plans", CollectionKind::StringToObject},
    {"m_Cameras", CollectionKind::WordToObject},
    {"m_AuxSites", CollectionKind::WordToObject},
    {"m_MonitorScreen", CollectionKind::SiteList},
    {"m_Switchers", CollectionKind::WordToObject},
}};

constexpr std::array<DataFileCollection, 7> kNonIconicFile = {{
    {"m_Keypads", CollectionKind::WordToObject},
    {"m_Schedules", CollectionKind::WordToObject},
    {"m_ScheduleGroups", CollectionKind::WordToObject},
    {"m_CameraTitles", CollectionKind::StringToString},
    {"m_Responses", CollectionKind::StringArray},
    {"m_FunctionNames", CollectionKind::StringArray},
    {"m_Macros", CollectionKind::StringArray},
}};

} // namespace

std::unique_ptr<CObject> MakeCollection(CollectionKind kind) {
    switch (kind) {
    case CollectionKind::WordToObject:
        return std::make_unique<CMapWordToOb>();
    case CollectionKind::StringToObject:
        return std::make_unique<CMapStringToOb>();
    case CollectionKind::SiteList:
        return std::make_unique<CSiteList>();
    case CollectionKind::StringToString:
        return std::make_unique<CMapStringToString>();
    case CollectionKind::StringArray:
        return std::make_unique<CStringArray>();
    case CollectionKind::None:
        break;
    }
    return nullptr;
}

std::span<const DataFileCollection> DataFileCollections(DataFileKind kind) {
    // Whoever reads a data file by this layout creates its site objects by class name: this
    // keeps every site class linked into that program.
    static_cast<void>(SiteClasses());
    switch (kind) {
    case DataFileKind::Users:
        return kUserFile;
    case DataFileKind::Iconic:
        return kIconicFile;
    case DataFileKind::NonIconic:
        return kNonIconicFile;
    case DataFileKind::None:
        break;
    }
    return {};
}

DataFileKind DataFileKindFromName(std::string_view name) {
    if (mor::EqualsNoCase(name, "1st")) {
        return DataFileKind::Users;
    }
    if (mor::EqualsNoCase(name, "2nd")) {
        return DataFileKind::Iconic;
    }
    if (mor::EqualsNoCase(name, "3rd")) {
        return DataFileKind::NonIconic;
    }
    return DataFileKind::None;
}

DataFileKind DataFileKindFromPath(std::string_view path) {
    // The size test comes first because the index would wrap below zero on a shorter path. The dot
    // must be the fourth character from the end: "site.2ND" passes on "2ND" and is Iconic, while
    // "site.2nd.bak" passes on "bak" and gives None.
    if (path.size() < 4 || path[path.size() - 4] != '.') {
        return DataFileKind::None;
    }
    return DataFileKindFromName(path.substr(path.size() - 3));
}
