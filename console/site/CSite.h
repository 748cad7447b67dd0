#pragma once
// The serialisable base of every site object: what lies on a map (cameras, domes, alarms,
// auxiliary sites, monitors, recorders, map links, preset icons) and the configuration records
// (setup, keypads, dial-up, switchers, schedules, users, plans). Fields are public, as the
// dialogs and the document fill them directly; the accessors are the framework habit.

#include "platform/afx/Geometry.h"
#include "platform/archive/Archive.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CDC;
struct SiteField;

// Shared constants of the site objects.
inline constexpr CSize sizeNull{0, 0};
inline constexpr CSize sizeSymbol{10, 10};

class CSite : public CObject {
    DECLARE_SERIAL(CSite)
public:
    CSite();
    CSite(CPoint location, const std::string& string1, uint16_t word1, uint16_t word2,
          const std::string& string2, const std::string& string3, const std::string& string4,
          uint16_t word3, uint16_t word4, uint8_t type);
    CSite(CPoint location, const std::string& string1, uint16_t word1, uint16_t word2);
    // Copies location, strings, words and type tag; the schema and the run-time value are not
    // part of a copy.
    CSite(const CSite& other);
    CSite& operator=(const CSite&) = delete;
    ~CSite() override;

    void Serialize(CArchive& ar) override;

    // Virtual operations, in this order.
    virtual void Show(CDC* dc, int unused) const;
    virtual std::string GetAddress() const;
    virtual void CleanOwnedLists();
    virtual CSite* GetRecorder() const;
    // Does nothing in every class; it keeps its place among the site operations.
    virtual void Reserved();
    // The stored fields of the object's class, in declaration order, the site part's first
    // (SiteFields.h). A class that adds fields gives its own list.
    virtual std::span<const SiteField> DescribeFields() const;

    // The 24 by 24 rectangle whose top-left corner is the location.
    CRect GetBoundingRect(uint16_t unused = 0) const;

    CPoint GetLocation() const { return m_Location; }
    void SetLocation(CPoint location) { m_Location = location; }
    const std::string& GetString1() const { return m_String1; }
    void SetString1(const std::string& text) { m_String1 = text; }
    const std::string& GetString2() const { return m_String2; }
    void SetString2(const std::string& text) { m_String2 = text; }
    const std::string& GetString3() const { return m_String3; }
    void SetString3(const std::string& text) { m_String3 = text; }
    const std::string& GetString4() const { return m_String4; }
    void SetString4(const std::string& text) { m_String4 = text; }
    uint16_t GetWord1() const { return m_Word1; }
    void SetWord1(uint16_t word) { m_Word1 = word; }
    uint16_t GetWord2() const { return m_Word2; }
    void SetWord2(uint16_t word) { m_Word2 = word; }
    uint16_t GetWord3() const { return m_Word3; }
    void SetWord3(uint16_t word) { m_Word3 = word; }
    uint16_t GetWord4() const { return m_Word4; }
    void SetWord4(uint16_t word) { m_Word4 = word; }
    uint8_t GetByte() const { return m_Byte; }
    void SetByte(uint8_t type) { m_Byte = type; }

    int m_nSchema = 0; // schema of the record last read (versionable classes only)
    CPoint m_Location;
    std::string m_String1;
    std::string m_String2;
    std::string m_String3;
    std::string m_String4;
    uint16_t m_Word1 = 0; // icon code
    uint16_t m_Word2 = 0; // site number
    uint16_t m_Word3 = 0;
    uint16_t m_Word4 = 0;
    uint8_t m_Byte = 0; // type tag of the class
    int m_nRuntime = 0; // never stored

protected:
    // The fields every record starts with.
    void SerializeSitePart(CArchive& ar);

    // The stored schema of a versionable record being read. A schema outside lowest..current is
    // a record this code cannot lay out, so the archive is refused. A Serialize that the reader
    // did not start (no stored schema) reads the current layout.
    unsigned LoadSchema(CArchive& ar, unsigned lowest, unsigned current) const;
    static void SerializeWords(CArchive& ar, std::span<uint16_t> words);
};
