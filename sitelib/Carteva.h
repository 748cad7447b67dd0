/*
 * Declares one flat record, CSite, and the site classes built on it. Its strings and words have
 * general names because the derived classes share them; a class that needs more adds a run of
 * SiteWords, maps or lists and overrides Serialize to archive them. An object is loaded by making
 * it with its default constructor and then calling Serialize, which fills it in. What a class owns
 * matters when it is copied or cleared: CUnivMux owns its menu sites, while CPlan merely refers to
 * sites.
 */
#pragma once
// Carteva: the older release of the site classes, as a library that other programs load. Its
// records are byte for byte those of the data files it wrote; loading the library registers
// its nineteen classes in the program's class registry, unloading removes them. The classes
// live in their own namespace so that a program may hold both releases' code.

#include "console/site/SiteWords.h"
#include "platform/afx/Geometry.h"
#include "platform/archive/Archive.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/archive/ObArray.h"
#include "platform/archive/ObList.h"
#include "platform/archive/WordArray.h"

#include <cstdint>
#include <span>
#include <string>

// A forward declaration is enough, as the header just passes pointers to it; a program that never
// draws need not include the framework's DC.
class CDC;

namespace carteva {

using WORD = uint16_t;
using BYTE = uint8_t;

// GetBoundingRect adds this to the location as the site's extent, so a value other than 0 by 0
// would enlarge the box of every site.
extern const CSize sizeNull;
extern const CSize sizeSymbol;

// The run-time class records in the order the library registers them.
std::span<const CRuntimeClass* const> CartevaClasses();

// The base of all the site classes here. The fields are public, so the setters are a convenience
// and check nothing; a rule about a value has to be kept by the code that sets it.
class CSite : public CObject {
    DECLARE_SERIAL(CSite)
public:
    CSite(const CPoint& location, const std::string& name, WORD w1, WORD w2);
    CSite(const CSite& other);
    // Deleted, which also deletes the assignment a derived class would get by default. A class
    // that needs one must write it out and copy the base fields itself, as CUnivMux declares its
    // own.
    CSite& operator=(const CSite&) = delete;
    ~CSite() override;

    void Serialize(CArchive& ar) override;
    virtual void Show(CDC* pDC, int unused) const;
    virtual void CleanOwnedLists();
    CRect GetBoundingRect(WORD unused = 0) const;

    const CPoint& GetLocation() const { return Location; }
    const std::string& GetString1() const { return String1; }
    const std::string& GetString2() const { return String2; }
    const std::string& GetString3() const { return String3; }
    const std::string& GetString4() const { return String4; }
    WORD GetWord1() const { return Word1; }
    WORD GetWord2() const { return Word2; }
    WORD GetWord3() const { return Word3; }
    WORD GetWord4() const { return Word4; }
    BYTE GetByte() const { return TypeByte; }
    void SetLocation(const CPoint& location) { Location = location; }
    void SetString1(const std::string& s) { String1 = s; }
    void SetString2(const std::string& s) { String2 = s; }
    void SetString3(const std::string& s) { String3 = s; }
    void SetString4(const std::string& s) { String4 = s; }
    void SetWord1(WORD w) { Word1 = w; }
    void SetWord2(WORD w) { Word2 = w; }
    void SetWord3(WORD w) { Word3 = w; }
    void SetWord4(WORD w) { Word4 = w; }
    void SetByte(BYTE b) { TypeByte = b; }

    // Not among the fields that CSite::Serialize hands over, and not copied by the copy
    // constructor, so it is 0 in a copy.
    int KeptSchema = 0;
    CPoint Location;
    std::string String1;
    std::string String2;
    std::string String3;
    std::string String4;
    WORD Word1 = 0;
    // The number Show draws beside the site, and the key CExtMenuArray::Find compares.
    WORD Word2 = 0;
    WORD Word3 = 0;
    WORD Word4 = 0;
    // SerializeTagged overwrites this with its tag both before and after the record is stored or
    // loaded, so a value set by hand does not survive it.
    BYTE TypeByte = 0;

protected:
    // Mind the order: w1 and w2 stand between the first and second strings, while w3 and w4 follow
    // the fourth. Swapped words or strings still compile, since their types are the same.
    CSite(const CPoint& location, const std::string& s1, WORD w1, WORD w2, const std::string& s2,
          const std::string& s3, const std::string& s4, WORD w3, WORD w4, BYTE type);
    // Leaves the words at 0 and the strings empty. The serial macros need a default constructor to
    // make an object before its record is read; being protected, it keeps other code from making a
    // blank site.
    CSite();
    // Sets the tag, stores or loads the site record, and sets the tag again.
    void SerializeTagged(CArchive& ar, BYTE tag);
    static void SerializeWords(CArchive& ar, std::span<WORD> words);
};

// The sites a universal multiplexer owns. Entries are sites, never null.
class CExtMenuArray : public CObArray {
public:
    CExtMenuArray() = default;
    // The array deletes its entries, so two arrays holding the same pointers would delete each
    // site twice. Copying must go through new sites instead.
    CExtMenuArray(const CExtMenuArray&) = delete;
    CExtMenuArray& operator=(const CExtMenuArray&) = delete;
    ~CExtMenuArray() override;

    // Deletes every site, from the last entry to the first, then empties the array.
    void ClearArray();
    // The site nearest the end whose Word2 is `key`, or null.
    CSite* Find(int key) const;
};

class CMonitorSite : public CSite {
    DECLARE_SERIAL(CMonitorSite)
public:
    static constexpr BYTE kTag = 1;
    CMonitorSite(const CPoint& location, const std::string& name, WORD w1, WORD w2);
    CMonitorSite(const CMonitorSite& other) = default;
    void Serialize(CArchive& ar) override;

protected:
    CMonitorSite() = default;
};

// Since CExtMenuArray cannot be copied, the compiler could not supply a working copy constructor
// or assignment here; both are written out. A member added to this class must be added to both by
// hand.
class CUnivMux : public CMonitorSite {
    DECLARE_SERIAL(CUnivMux)
public:
    CUnivMux(const CPoint& location, const std::string& name, WORD w1, WORD w2);
    CUnivMux(const CUnivMux& other);
    // Returns nothing, so assignments cannot be chained.
    void operator=(const CUnivMux& other);
    ~CUnivMux() override;

    void Serialize(CArchive& ar) override;
    void CleanOwnedLists() override;
    void ForgetOwnedObjects() override;

    CExtMenuArray MenuList;

protected:
    CUnivMux() = default;

private:
    void CloneMenu(const CUnivMux& other);
};

// Has no Serialize of its own, so its record is exactly the one CSite writes. A field added here
// would not be archived until the class overrides Serialize.
class CMonitorPlan : public CSite {
    DECLARE_SERIAL(CMonitorPlan)
public:
    CMonitorPlan(const CPoint& location, const std::string& name);
    CMonitorPlan(const CMonitorPlan& other) = default;

protected:
    CMonitorPlan() = default;
};

class CPreset : public CSite {
    DECLARE_SERIAL(CPreset)
public:
    // The third word is Word4's, not Word3's: the parameters skip w3, and the compiler cannot
    // notice a mix-up.
    CPreset(const std::string& name, WORD w1, WORD w2, WORD w4);
    CPreset(const CPreset& other) = default;

protected:
    CPreset() = default;
};

class CMapIcon : public CSite {
    DECLARE_SERIAL(CMapIcon)
public:
    CMapIcon(const CPoint& location, const std::string& name, WORD w1, const std::string& s2,
             const std::string& s3);
    CMapIcon(const CMapIcon& other) = default;

protected:
    CMapIcon() = default;
};

class CPresetIcon : public CSite {
    DECLARE_SERIAL(CPresetIcon)
public:
    CPresetIcon(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                const std::string& s2, WORD w3);
    CPresetIcon(const CPresetIcon& other) = default;

protected:
    CPresetIcon() = default;
};

// Holds two words from SiteWords beside the four of CSite. CSite stands first among the bases, and
// it alone brings in CObject, so a conversion to CObject is not ambiguous.
class CFixedCmraSite : public CSite, public SiteWords<2> {
    DECLARE_SERIAL(CFixedCmraSite)
public:
    CFixedCmraSite();
    CFixedCmraSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                   const std::string& s2, const std::string& s3, const std::string& s4, WORD w3);
    CFixedCmraSite(const CFixedCmraSite& other) = default;
    void Serialize(CArchive& ar) override;
};

class CAuxiliaryBttn : public CSite {
    DECLARE_SERIAL(CAuxiliaryBttn)
public:
    CAuxiliaryBttn();
    CAuxiliaryBttn(const std::string& name, WORD w1, WORD w2, const std::string& s2, WORD w3,
                   WORD w4, WORD b);
    CAuxiliaryBttn(const CAuxiliaryBttn& other) = default;
    void Serialize(CArchive& ar) override;
    // A button has one word: the index is not used.
    WORD GetWord(int) const { return ButtonWord; }
    void SetWord(WORD value, int) { ButtonWord = value; }

    WORD ButtonWord = 0;
};

class CTimeofDaySchedule : public CSite, public SiteWords<10> {
    DECLARE_SERIAL(CTimeofDaySchedule)
public:
    CTimeofDaySchedule(WORD w1, WORD w2, WORD w3, WORD w4);
    CTimeofDaySchedule(const CTimeofDaySchedule& other) = default;
    void Serialize(CArchive& ar) override;

protected:
    CTimeofDaySchedule() = default;
};

class CInitSetup : public CSite, public SiteWords<8> {
    DECLARE_SERIAL(CInitSetup)
public:
    // A bare pointer carries no length: the caller must supply as many words as the constructor
    // reads, and null is not ruled out by the type. The class has room for eight.
    explicit CInitSetup(const WORD* words);
    CInitSetup(const CInitSetup& other) = default;
    void Serialize(CArchive& ar) override;

protected:
    CInitSetup() = default;
};

// CleanOwnedLists is not overridden here, so calling it leaves WordObMap and the objects it points
// to as they are. The same holds for CDialUp and CAuxSite.
class CPTZCmraSite : public CSite, public SiteWords<10> {
    DECLARE_SERIAL(CPTZCmraSite)
public:
    CPTZCmraSite();
    CPTZCmraSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
                 const std::string& s2, const std::string& s3, const std::string& s4, WORD w3,
                 WORD w4, const WORD* words);
    void Serialize(CArchive& ar) override;

    CWordArray WordArray;
    CMapWordToOb WordObMap;
};

class CKeypad : public CSite, public SiteWords<3> {
    DECLARE_SERIAL(CKeypad)
public:
    CKeypad();
    // Takes the words but neither of the string maps, which are filled through the public members
    // or by loading.
    CKeypad(WORD w1, WORD w2, WORD w3, WORD w4, const WORD* words);
    void Serialize(CArchive& ar) override;

    CMapStringToString StringMap1;
    CMapStringToString StringMap2;
};

class CDialUp : public CSite {
    DECLARE_SERIAL(CDialUp)
public:
    // The second argument is named for Word3, not Word2.
    CDialUp(WORD w1, WORD w3);
    void Serialize(CArchive& ar) override;

    CMapStringToString StringMap1;
    CMapWordToOb WordObMap;

protected:
    CDialUp() = default;
};

class CAuxSite : public CSite, public SiteWords<9> {
    DECLARE_SERIAL(CAuxSite)
public:
    CAuxSite();
    CAuxSite(const std::string& name, WORD w1, WORD w2, const std::string& s2,
             const std::string& s3, WORD a, WORD b, const WORD* words);
    void Serialize(CArchive& ar) override;

    CMapWordToOb WordObMap;
};

// A plan lists sites that belong to somebody else: it deletes none of them.
class CPlan : public CSite {
    DECLARE_SERIAL(CPlan)
public:
    CPlan(CPoint location, const std::string& name, WORD w1, const std::string& s2);
    void Serialize(CArchive& ar) override;

    // Holds bare pointers, so a listed site must outlive the plan or be taken out of the list
    // before it is deleted; nothing here notices a site that has gone.
    CObList SiteList;

protected:
    CPlan() = default;
};

class CAlarmSite : public CSite, public SiteWords<16> {
    DECLARE_SERIAL(CAlarmSite)
public:
    CAlarmSite();
    CAlarmSite(const CPoint& location, const std::string& name, WORD w1, WORD w2,
               const std::string& s2, const std::string& s3, WORD w3, WORD w4, const WORD* words);
    // The default copy will do because the class adds nothing but its sixteen words, which are
    // values and not pointers to anything owned.
    CAlarmSite(const CAlarmSite& other) = default;
    void Serialize(CArchive& ar) override;
};

class CUserSetup : public CSite {
    DECLARE_SERIAL(CUserSetup)
public:
    // Public, unlike the default constructors of CPlan or CDialUp: a blank setup can be made
    // directly and its maps filled afterwards.
    CUserSetup();
    void Serialize(CArchive& ar) override;

    CMapStringToString StringMap1;
    CMapStringToString StringMap2;
    CMapStringToString StringMap3;
    CMapStringToString StringMap4;
};

class CSwitcher : public CSite, public SiteWords<3> {
    DECLARE_SERIAL(CSwitcher)
public:
    CSwitcher();
    // As with the keypad, the string maps are not arguments: a new switcher has none of its five
    // filled until the caller or an archive does it.
    CSwitcher(const std::string& name, WORD w1, WORD w2, WORD w3, WORD w4, const WORD* words);
    void Serialize(CArchive& ar) override;

    CMapStringToString StringMap1;
    CMapStringToString StringMap2;
    CMapStringToString StringMap3;
    CMapStringToString StringMap4;
    CMapStringToString StringMap5;
};

} // namespace carteva
