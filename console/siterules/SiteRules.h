#pragma once
// The rules that the console's site classes and the older Carteva release share: the site
// record every class begins with, the auxiliary site's mode byte and the setup's third-word
// limit. No class is registered here, so both releases can link it into one program.

#include "platform/afx/Geometry.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ObArray.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mor::site {

// The type tag of a monitor site: its third word is never stored.
inline constexpr uint8_t kMonitorTypeTag = 1;

// The members of one site record, in record order.
struct SiteRecordFields {
    CPoint& location;
    std::string& string1;
    std::string& string2;
    std::string& string3;
    std::string& string4;
    uint16_t& word1;
    uint16_t& word2;
    uint16_t& word3;
    uint16_t& word4;
    uint8_t& type;
};

// Stores (zeroing the third word of a monitor first) or loads the site record.
void SerializeSiteRecord(CArchive& ar, const SiteRecordFields& fields);

// A run of words, in index order.
void SerializeWordRun(CArchive& ar, std::span<uint16_t> words);

// Deletes every entry of an array that owns its sites, from the last to the first, passing
// over null entries, then empties the array.
void DeleteOwnedEntries(CObArray& array);

// The entry nearest the end that is a `Site` whose site number (second word) is `key`, or
// null. A key outside 0..65535 matches nothing.
template <class Site>
Site* FindSiteFromEnd(const CObArray& array, int key) {
    for (int i = array.GetUpperBound(); i >= 0; --i) {
        auto* site = dynamic_cast<Site*>(array.GetAt(i));
        if (site != nullptr && site->GetWord2() == key) {
            return site;
        }
    }
    return nullptr;
}

// Reads one entry of a list of sites: an object of `expected` (or a class derived from it);
// an empty entry is refused with the archive's error naming `what` ("a menu entry").
CObject* ReadListedObject(CArchive& ar, const CRuntimeClass* expected, std::string_view what);

// The high byte of an auxiliary site's second word is a mode: 4 became 1, 2 became 3, and
// anything but 1 and 3 means none. The low byte is kept.
uint16_t NormaliseAuxModeWord(uint16_t word);

// A setup's third word holds at most 63; anything above falls back to 58.
inline uint16_t LimitSetupThirdWord(uint16_t word) {
    return word > 63 ? uint16_t{58} : word;
}

} // namespace mor::site
