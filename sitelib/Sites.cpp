/*
 * Builds the plainer site kinds and moves them to and from an archive, each kind being a CSite
 * with its own type byte. Constructors pass their arguments to the common CSite fields, with zeros
 * and empty strings where a kind has no value, and keep extra words in members of their own. A
 * Serialize method runs one sequence for both directions: the CSite part with the type byte, then
 * any maps or arrays, then any extra words. That sequence is the record's layout, so reordering
 * the calls would make stored records unreadable.
 */
#include "console/siterules/SiteRules.h"
#include "sitelib/Carteva.h"

#include <algorithm>

namespace carteva {

namespace {

// N is deduced from the destination array and the source pointer carries no length, so the caller
// must pass a non-null pointer to at least N words.
template <size_t N>
void CopyWords(std::array<WORD, N>& to, const WORD* from) {
    std::copy(from, from + N, to.begin());
}

} // namespace

// These classes have a plain schema 1, and no Serialize below asks the archive for its schema. A
// changed layout would therefore need a new schema and a branch for the old records, as
// CMonitorSite has.
IMPLEMENT_SERIAL_RECORD(CMonitorPlan, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CPreset, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CMapIcon, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CPresetIcon, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CFixedCmraSite, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CAuxiliaryBttn, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CTimeofDaySchedule, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CInitSetup, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CPTZCmraSite, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CKeypad, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CDialUp, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CAuxSite, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CAlarmSite, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CUserSetup, CSite, 1)
IMPLEMENT_SERIAL_RECORD(CSwitcher, CSite, 1)

CMonitorPlan::CMonitorPlan(const CPoint& location, const std::string& name)
    : CSite(location, name, 0, 0, {}, {}, {}, 0, 0, 0) {}

// A preset has no third word: with w1 = 1, w2 = 2 and w4 = 7 the base gets 1, 2, 0, 7.
CPreset::CPreset(const std::string& name, WORD w1, WORD w2, WORD w4)
    : CSite(CPoint(), name, w1, w2, {}, {}, {}, 0, w4, 2) {}

CMapIcon::CMapIcon(const CPoint& location, const std::string& name, WORD w1, const std::string& s2,
                   const std::string& s3)
    : CSite(location, name, w1, 0, s2, s3, {}, 0, 0, 3) {}

CPresetIcon::CPresetIcon(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                         const std::string& s2, WORD w3)
    : CSite(location, name, w1, w2, s2, {}, {}, w3, 0, 4) {}

CFixedCmraSite::CFixedCmraSite() = default;

CFixedCmraSite::CFixedCmraSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                               const std::string& s2, const std::string& s3, const std::string& s4,
                               WORD w3)
    : CSite(location, name, w1, w2, s2, s3, s4, w3, 0, 5) {}

void CFixedCmraSite::Serialize(CArchive& ar) {
    // The number repeats the type byte given by the constructor; the two must change together.
    SerializeTagged(ar, 5);
    SerializeWords(ar, m_Words);
}

CAuxiliaryBttn::CAuxiliaryBttn() = default;

CAuxiliaryBttn::CAuxiliaryBttn(const std::string& name, WORD w1, WORD w2, const std::string& s2,
                               WORD w3, WORD w4, WORD b)
    : CSite(CPoint(), name, w1, w2, s2, {}, {}, w3, w4, 6), ButtonWord(b) {}

void CAuxiliaryBttn::Serialize(CArchive& ar) {
    SerializeTagged(ar, 6);
    // A span of one lets the single word go through the same helper as the word arrays of the
    // other kinds.
    SerializeWords(ar, std::span<WORD>(&ButtonWord, 1));
}

CTimeofDaySchedule::CTimeofDaySchedule(WORD w1, WORD w2, WORD w3, WORD w4)
    : CSite(CPoint(), {}, w1, w2, {}, {}, {}, w3, w4, 7) {}

void CTimeofDaySchedule::Serialize(CArchive& ar) {
    SerializeTagged(ar, 7);
    SerializeWords(ar, m_Words);
}

CInitSetup::CInitSetup(const WORD* words) : CSite(CPoint(), {}, 0, 0, {}, {}, {}, 0, 0, 8) {
    CopyWords(m_Words, words);
}

void CInitSetup::Serialize(CArchive& ar) {
    // The third word is limited in both directions, so the steps differ in order: before the base
    // writes it, and after the base has read it. Storing thus changes the object in memory too. On
    // loading, the type byte is set last so that it replaces whatever the base read.
    if (ar.IsStoring()) {
        TypeByte = 8;
        Word3 = mor::site::LimitSetupThirdWord(Word3);
        CSite::Serialize(ar);
    } else {
        CSite::Serialize(ar);
        TypeByte = 8;
        Word3 = mor::site::LimitSetupThirdWord(Word3);
    }
    SerializeWords(ar, m_Words);
}

CPTZCmraSite::CPTZCmraSite() = default;

CPTZCmraSite::CPTZCmraSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                           const std::string& s2, const std::string& s3, const std::string& s4,
                           WORD w3, WORD w4, const WORD* words)
    : CSite(location, name, w1, w2, s2, s3, s4, w3, w4, 9) {
    CopyWords(m_Words, words);
}

void CPTZCmraSite::Serialize(CArchive& ar) {
    SerializeTagged(ar, 9);
    // Both containers come before the fixed words, in storing and loading alike.
    WordArray.Serialize(ar);
    WordObMap.Serialize(ar);
    SerializeWords(ar, m_Words);
}

CKeypad::CKeypad() = default;

CKeypad::CKeypad(WORD w1, WORD w2, WORD w3, WORD w4, const WORD* words)
    : CSite(CPoint(), {}, w1, w2, {}, {}, {}, w3, w4, 10) {
    CopyWords(m_Words, words);
}

void CKeypad::Serialize(CArchive& ar) {
    SerializeTagged(ar, 10);
    StringMap1.Serialize(ar);
    StringMap2.Serialize(ar);
    SerializeWords(ar, m_Words);
}

CDialUp::CDialUp(WORD w1, WORD w3) : CSite(CPoint(), {}, w1, 0, {}, {}, {}, w3, 0, 11) {}

void CDialUp::Serialize(CArchive& ar) {
    SerializeTagged(ar, 11);
    StringMap1.Serialize(ar);
    WordObMap.Serialize(ar);
}

CAuxSite::CAuxSite() = default;

// The last two words go to the base in reverse: a = 1 and b = 2 arrive as third word 2 and fourth
// word 1.
CAuxSite::CAuxSite(const std::string& name, WORD w1, WORD w2, const std::string& s2,
                   const std::string& s3, WORD a, WORD b, const WORD* words)
    : CSite(CPoint(), name, w1, w2, s2, s3, {}, b, a, 12) {
    CopyWords(m_Words, words);
}

void CAuxSite::Serialize(CArchive& ar) {
    SerializeTagged(ar, 12);
    WordObMap.Serialize(ar);
    SerializeWords(ar, m_Words);
    // Only a loaded value is normalised, and only once SerializeWords has filled the array;
    // storing writes the word as it stands.
    if (ar.IsLoading()) {
        m_Words[1] = mor::site::NormaliseAuxModeWord(m_Words[1]);
    }
}

CAlarmSite::CAlarmSite() = default;

// Type byte 14 follows 12 here because CPlan uses 13.
CAlarmSite::CAlarmSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                       const std::string& s2, const std::string& s3, WORD w3, WORD w4,
                       const WORD* words)
    : CSite(location, name, w1, w2, s2, s3, {}, w3, w4, 14) {
    CopyWords(m_Words, words);
}

void CAlarmSite::Serialize(CArchive& ar) {
    SerializeTagged(ar, 14);
    SerializeWords(ar, m_Words);
}

CUserSetup::CUserSetup() = default;

void CUserSetup::Serialize(CArchive& ar) {
    SerializeTagged(ar, 15);
    StringMap1.Serialize(ar);
    StringMap2.Serialize(ar);
    StringMap3.Serialize(ar);
    StringMap4.Serialize(ar);
}

CSwitcher::CSwitcher() = default;

CSwitcher::CSwitcher(const std::string& name, WORD w1, WORD w2, WORD w3, WORD w4, const WORD* words)
    : CSite(CPoint(), name, w1, w2, {}, {}, {}, w3, w4, 16) {
    CopyWords(m_Words, words);
}

void CSwitcher::Serialize(CArchive& ar) {
    SerializeTagged(ar, 16);
    // All five maps precede the words, and their numbering is their order in the record.
    StringMap1.Serialize(ar);
    StringMap2.Serialize(ar);
    StringMap3.Serialize(ar);
    StringMap4.Serialize(ar);
    StringMap5.Serialize(ar);
    SerializeWords(ar, m_Words);
}

} // namespace carteva
