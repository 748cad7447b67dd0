#include "console/siterules/SiteRules.h"

#include "platform/base/Format.h"

namespace mor::site {

void SerializeSiteRecord(CArchive& ar, const SiteRecordFields& f) {
    if (ar.IsStoring()) {
        if (f.type == kMonitorTypeTag) {
            f.word3 = 0;
        }
        ar << static_cast<int32_t>(f.location.x) << static_cast<int32_t>(f.location.y);
        ar << f.string1 << f.string2 << f.string3 << f.string4;
        ar << f.word1 << f.word2 << f.word3 << f.word4 << f.type;
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    ar >> x >> y;
    f.location = CPoint(x, y);
    ar >> f.string1 >> f.string2 >> f.string3 >> f.string4;
    ar >> f.word1 >> f.word2 >> f.word3 >> f.word4 >> f.type;
}

void SerializeWordRun(CArchive& ar, std::span<uint16_t> words) {
    for (uint16_t& word : words) {
        if (ar.IsStoring()) {
            ar << word;
        } else {
            ar >> word;
        }
    }
}

void DeleteOwnedEntries(CObArray& array) {
    for (int i = array.GetUpperBound(); i >= 0; --i) {
        delete array.GetAt(i);
    }
    array.RemoveAll();
}

CObject* ReadListedObject(CArchive& ar, const CRuntimeClass* expected, std::string_view what) {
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
