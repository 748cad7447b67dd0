#pragma once
// Reading and deleting the collections that a site object owns (buttons, menu entries,
// dial-up objects). An owned element must be a new object where it is read: a reference back
// to an object read earlier would give it two owners and a double delete later.

#include "platform/archive/Archive.h"

#include <string_view>

class CMapWordToOb;

enum class NullEntries { Refused = 0, Allowed };

// Reads one object reference that must name a new object of `expected` (any class when
// `expected` is null); `what` names the element in the error ("an auxiliary button").
CObject* ReadOwnedObject(CArchive& ar, const CRuntimeClass* expected, NullEntries nulls,
                         std::string_view what);

// The map's own layout (count, then key and object reference per entry). Reading checks each
// value with ReadOwnedObject and refuses a key stored twice, whose first value would belong to
// nobody; the entries are added once all of them are read.
void SerializeOwnedMap(CArchive& ar, CMapWordToOb& map, const CRuntimeClass* expected,
                       NullEntries nulls, std::string_view what);

// Deletes every value of an owning map once and empties the map.
void DeleteOwnedValues(CMapWordToOb& map);
