#pragma once
// What each of the three data files holds: its collections, in the order they follow each
// other in the file. The document's Serialize and the archive-dump tool read by this table.

#include <memory>
#include <span>
#include <string_view>

enum class DataFileKind {
    None = 0,
    Users,     // .1st
    Iconic,    // .2nd, the document file proper
    NonIconic, // .3rd
};

// How a collection is stored (its encoding in the archive).
enum class CollectionKind {
    None = 0,
    WordToObject,   // count, then key word and object reference per entry
    StringToObject, // count, then key string and object reference per entry
    SiteList,       // count, then one object reference per site
    StringToString, // count, then key and value strings per entry
    StringArray,    // count, then the strings
};

struct DataFileCollection {
    std::string_view m_member; // the document member that holds it
    CollectionKind m_kind;
};

class CObject;

// A new, empty collection of the given kind; null for CollectionKind::None.
std::unique_ptr<CObject> MakeCollection(CollectionKind kind);

// The collections of a data file, in file order; empty for DataFileKind::None.
std::span<const DataFileCollection> DataFileCollections(DataFileKind kind);

// ".1st", ".2nd" or ".3rd" at the end of a path, in any case; None otherwise.
DataFileKind DataFileKindFromPath(std::string_view path);
// "1st", "2nd" or "3rd"; None otherwise.
DataFileKind DataFileKindFromName(std::string_view name);
