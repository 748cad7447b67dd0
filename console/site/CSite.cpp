/*
 * Holds what site classes share: the common record fields, the schema check, the field list and
 * the drawing of the site number. Derived classes call SerializeSitePart first and then their own
 * data, so a change to its layout shifts every record built on it. The virtual operations here are
 * neutral defaults: an empty address, no recorder, nothing to clean.
 */
#include "console/site/CSite.h"

#include "console/site/SiteFields.h"
#include "console/siterules/SiteRules.h"
#include "platform/afx/DC.h"
#include "platform/base/Format.h"

#include <array>

IMPLEMENT_SERIAL(CSite, CObject, VERSIONABLE_SCHEMA | 1)

CSite::CSite() = default;

CSite::CSite(CPoint location, const std::string& string1, uint16_t word1, uint16_t word2,
             const std::string& string2, const std::string& string3, const std::string& string4,
             uint16_t word3, uint16_t word4, uint8_t type)
    : m_Location(location), m_String1(string1), m_String2(string2), m_String3(string3),
      m_String4(string4), m_Word1(word1), m_Word2(word2), m_Word3(word3), m_Word4(word4),
      m_Byte(type) {}

// The other strings and words stay empty or 0, and so does the type tag, until a caller or a
// Serialize sets them.
CSite::CSite(CPoint location, const std::string& string1, uint16_t word1, uint16_t word2)
    : m_Location(location), m_String1(string1), m_Word1(word1), m_Word2(word2) {}

// A field added to the site part must be added here by hand, or copies silently lose it.
CSite::CSite(const CSite& other)
    : CObject(), m_Location(other.m_Location), m_String1(other.m_String1),
      m_String2(other.m_String2), m_String3(other.m_String3), m_String4(other.m_String4),
      m_Word1(other.m_Word1), m_Word2(other.m_Word2), m_Word3(other.m_Word3),
      m_Word4(other.m_Word4), m_Byte(other.m_Byte) {}

CSite::~CSite() = default;

void CSite::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        m_nSchema = static_cast<int>(LoadSchema(ar, 1, 1));
    }
    SerializeSitePart(ar);
}

void CSite::Show(CDC* dc, int unused) const {
    if (!dc) {
        return;
    }
    // The number sits on its baseline inside the icon, over whatever the icon shows there.
    dc->SelectStockObject(ANSI_VAR_FONT);
    // Alignment and background mode go back to the caller's values below; the font does not, it
    // ends as the system font.
    const UINT oldAlign = dc->SetTextAlign(TA_BASELINE);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // For a location of (100, 50) the text starts at x 107 with its baseline at y 65, inside the
    // 24 by 24 icon.
    dc->TextOut(m_Location.x + 7, m_Location.y + 15, mor::Format("%u", m_Word2));
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
    dc->SelectStockObject(SYSTEM_FONT);
}

std::string CSite::GetAddress() const {
    return {};
}

void CSite::CleanOwnedLists() {}

CSite* CSite::GetRecorder() const {
    return nullptr;
}

void CSite::Reserved() {}

std::span<const SiteField> CSite::DescribeFields() const {
    // Static, because the returned span only points at the array and must outlive the call.
    static constexpr std::array<SiteField, 10> fields = {
        Field<CSite, &CSite::m_Location>("m_Location"),
        Field<CSite, &CSite::m_String1>("m_String1"),
        Field<CSite, &CSite::m_String2>("m_String2"),
        Field<CSite, &CSite::m_String3>("m_String3"),
        Field<CSite, &CSite::m_String4>("m_String4"),
        Field<CSite, &CSite::m_Word1>("m_Word1"),
        Field<CSite, &CSite::m_Word2>("m_Word2"),
        Field<CSite, &CSite::m_Word3>("m_Word3"),
        Field<CSite, &CSite::m_Word4>("m_Word4"),
        Field<CSite, &CSite::m_Byte>("m_Byte"),
    };
    return fields;
}

CRect CSite::GetBoundingRect(uint16_t unused) const {
    // An empty rectangle at the location is moved by 12 and then grown by 12 on each side: (100,
    // 50) becomes (112, 62), then (100, 50) to (124, 74).
    CRect rect(m_Location, sizeNull);
    rect.OffsetRect(12, 12);
    rect.InflateRect(12, 12);
    return rect;
}

void CSite::SerializeSitePart(CArchive& ar) {
    mor::site::SerializeSiteRecord(ar, {m_Location, m_String1, m_String2, m_String3, m_String4,
                                        m_Word1, m_Word2, m_Word3, m_Word4, m_Byte});
    if (ar.IsLoading()) {
        // An object read again must not keep the run-time value of its earlier contents.
        m_nRuntime = 0;
    }
}

unsigned CSite::LoadSchema(CArchive& ar, unsigned lowest, unsigned current) const {
    const unsigned schema = ar.GetObjectSchema();
    // Tested before the range, since -1 as unsigned is the largest value and would be refused as
    // too new.
    if (schema == static_cast<unsigned>(-1)) {
        return current;
    }
    // With lowest 1 and current 2, schemas 1 and 2 pass while 0 and 3 fail.
    if (schema < lowest || schema > current) {
        const char* name = GetRuntimeClass()->m_lpszClassName;
        ar.Fail(lowest == current
                    ? mor::Format("schema %u of class %s, found schema %u", current, name, schema)
                    : mor::Format("schema %u to %u of class %s, found schema %u", lowest, current,
                                  name, schema));
    }
    return schema;
}

void CSite::SerializeWords(CArchive& ar, std::span<uint16_t> words) {
    mor::site::SerializeWordRun(ar, words);
}
