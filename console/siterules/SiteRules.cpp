/*
 * Reads and writes the stored parts that site classes have in common, and corrects or refuses
 * certain values. The archive's direction picks the branch, so one call serves both loading and
 * storing, and the two branches must keep the same field order and widths.
 */
#include "console/siterules/SiteRules.h"

#include "platform/base/Format.h"

namespace mor::site {

void SerializeSiteRecord(CArchive& ar, const SiteRecordFields& f) {
    if (ar.IsStoring()) {
        // The record holds references, so this clears the word in the live object too, not just in
        // the file.
        if (f.type == kMonitorTypeTag) {
            f.word3 = 0;
        }
        ar << static_cast<int32_t>(f.location.x) << static_cast<int32_t>(f.location.y);
        ar << f.string1 << f.string2 << f.string3 << f.string4;
        ar << f.word1 << f.word2 << f.word3 << f.word4 << f.type;
        return;
    }
    // The fixed fields before the strings and after them are each taken with one check when
    // they are whole; a record cut short inside them is read field by field, to name the field.
    if (const std::byte* p = ar.TakeWhole(8)) {
        f.location = CPoint(static_cast<int32_t>(CArchive::LoadU32(p)),
                            static_cast<int32_t>(CArchive::LoadU32(p + 4)));
    } else {
        int32_t x = 0;
        int32_t y = 0;
        ar >> x >> y;
        f.location = CPoint(x, y);
    }
    ar >> f.string1 >> f.string2 >> f.string3 >> f.string4;
    // Nine bytes are the four 16-bit words at offsets 0, 2, 4 and 6 and the type tag at 8.
    if (const std::byte* p = ar.TakeWhole(9)) {
        f.word1 = CArchive::LoadU16(p);
        f.word2 = CArchive::LoadU16(p + 2);
        f.word3 = CArchive::LoadU16(p + 4);
        f.word4 = CArchive::LoadU16(p + 6);
        f.type = std::to_integer<uint8_t>(p[8]);
    } else {
        ar >> f.word1 >> f.word2 >> f.word3 >> f.word4 >> f.type;
    }
}

void SerializeWordRun(CArchive& ar, std::span<uint16_t> words) {
    if (ar.IsLoading()) {
        ar.ReadWords(words);
        return;
    }
    for (const uint16_t word : words) {
        ar << word;
    }
}

void DeleteOwnedEntries(CObArray& array) {
    for (int i = array.GetUpperBound(); i >= 0; --i) {
        delete array.GetAt(i);
    }
    array.RemoveAll();
}

CObject* ReadListedObject(CArchive& ar, const CRuntimeClass* expected, std::string_view what) {
    // Taken before the read, so the error points to where the entry starts and not past it.
    const size_t offset = ar.Offset();
    CObject* object = ar.ReadObject(expected);
    if (object == nullptr) {
        ar.Fail(mor::Format("%.*s, found an empty entry", int(what.size()), what.data()), offset);
    }
    return object;
}

uint16_t NormaliseAuxModeWord(uint16_t word) {
    const unsigned low = word & 0xFFu;
    unsigned mode = word >> 8;
    // For example, 0x0412 becomes 0x0112, 0x0207 becomes 0x0307 and 0x0905 becomes 0x0005. The
    // results 0, 1 and 3 map to themselves, so normalising a word twice changes nothing more.
    switch (mode) {
    case 1:
    case 3:
        break;
    case 4:
        mode = 1;
        break;
    case 2:
        mode = 3;
        break;
    default:
        mode = 0;
        break;
    }
    return static_cast<uint16_t>((mode << 8) | low);
}

} // namespace mor::site
