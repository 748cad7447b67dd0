/*
 * Builds, copies, archives and draws the plain site record. Storing and loading share one path,
 * since Serialize hands the same list of fields to SerializeSiteRecord either way; a derived class
 * can reach it through SerializeTagged.
 */
#include "sitelib/Carteva.h"

#include "console/siterules/SiteRules.h"
#include "platform/afx/DC.h"
#include "platform/base/Format.h"

// The library draws on the framework's DC of the program that loads it. A program without the
// framework cannot make a DC to pass, and still loads the library: its DC references are weak.
asm(".weak _ZN3CDC12SetTextAlignEj\n"
    ".weak _ZN3CDC17SelectStockObjectEi\n"
    ".weak _ZN3CDC7TextOutEiiRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE\n"
    ".weak _ZN3CDC9SetBkModeEi\n"
    ".weak _ZTI3CDC\n");

namespace carteva {

const CSize sizeNull{0, 0};
const CSize sizeSymbol{10, 10};

IMPLEMENT_SERIAL_RECORD(CSite, CObject, 1)

CSite::CSite() = default;

CSite::CSite(const CPoint& location, const std::string& name, WORD w1, WORD w2)
    : Location(location), String1(name), Word1(w1), Word2(w2) {}

CSite::CSite(const CPoint& location, const std::string& s1, WORD w1, WORD w2, const std::string& s2,
             const std::string& s3, const std::string& s4, WORD w3, WORD w4, BYTE type)
    : Location(location), String1(s1), String2(s2), String3(s3), String4(s4), Word1(w1), Word2(w2),
      Word3(w3), Word4(w4), TypeByte(type) {}

// KeptSchema is not taken over: a copy starts with 0.
CSite::CSite(const CSite& other)
    : CObject(), Location(other.Location), String1(other.String1), String2(other.String2),
      String3(other.String3), String4(other.String4), Word1(other.Word1), Word2(other.Word2),
      Word3(other.Word3), Word4(other.Word4), TypeByte(other.TypeByte) {}

CSite::~CSite() = default;

void CSite::Serialize(CArchive& ar) {
    mor::site::SerializeSiteRecord(
        ar, {Location, String1, String2, String3, String4, Word1, Word2, Word3, Word4, TypeByte});
}

void CSite::SerializeTagged(CArchive& ar, BYTE tag) {
    // Set before the call so that a stored record carries the tag, and after it so that a loaded
    // byte does not replace it. The qualified call keeps virtual dispatch from going back into a
    // derived Serialize.
    TypeByte = tag;
    CSite::Serialize(ar);
    TypeByte = tag;
}

void CSite::SerializeWords(CArchive& ar, std::span<WORD> words) {
    mor::site::SerializeWordRun(ar, words);
}

void CSite::Show(CDC* pDC, int) const {
    const UINT oldAlign = pDC->SetTextAlign(TA_BASELINE);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const std::string text = mor::Format("%u", static_cast<unsigned>(Word2));
    pDC->SelectStockObject(ANSI_VAR_FONT);
    pDC->TextOut(Location.x + 7, Location.y + 15, text);
    pDC->SetTextAlign(oldAlign);
    pDC->SetBkMode(oldMode);
    // Alignment and mode return to what the caller had, but the font does not: SYSTEM_FONT stays
    // selected.
    pDC->SelectStockObject(SYSTEM_FONT);
}

void CSite::CleanOwnedLists() {}

CRect CSite::GetBoundingRect(WORD) const {
    // A site at (100, 50) starts as an empty box, moves to (112, 62) and grows by 12 each way to
    // (100, 50)-(124, 74): 24 by 24, with Location as its top left corner.
    CRect rect(Location.x, Location.y, Location.x + sizeNull.cx, Location.y + sizeNull.cy);
    rect.OffsetRect(12, 12);
    rect.InflateRect(12, 12);
    return rect;
}

} // namespace carteva
