#include "console/siterules/SiteRules.h"
#include "sitelib/Carteva.h"

#include <vector>

namespace carteva {

namespace {

constexpr WORD kMultiplexerIconCode = 104;
constexpr WORD kGenericMultiplexerType = 13;

// The sites of a list record, each a site object; a null entry is refused. The caller takes
// them only once all were read, so a failed read leaves its list as it was.
std::vector<CObject*> ReadSites(CArchive& ar, std::string_view what) {
    const size_t count = ar.ReadCount(2); // a reference takes two bytes at least
    std::vector<CObject*> sites;
    sites.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        sites.push_back(mor::site::ReadListedObject(ar, RUNTIME_CLASS(CSite), what));
    }
    return sites;
}

} // namespace

IMPLEMENT_SERIAL_RECORD(CMonitorSite, CSite, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL_RECORD(CUnivMux, CSite, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL_RECORD(CPlan, CSite, 1)

CExtMenuArray::~CExtMenuArray() = default;

void CExtMenuArray::ClearArray() {
    mor::site::DeleteOwnedEntries(*this);
}

CSite* CExtMenuArray::Find(int key) const {
    return mor::site::FindSiteFromEnd<CSite>(*this, key);
}

CMonitorSite::CMonitorSite(const CPoint& location, const std::string& name, WORD w1, WORD w2)
    : CSite(location, name, w1, w2, {}, {}, {}, 0, 0, kTag) {}

void CMonitorSite::Serialize(CArchive& ar) {
    TypeByte = kTag;
    if (ar.IsStoring()) {
        CSite::Serialize(ar);
        return;
    }
    // A direct call, outside an object read, loads the class's own schema.
    unsigned schema = ar.GetObjectSchema();
    if (schema == static_cast<unsigned>(-1)) {
        schema = GetRuntimeClass()->StoredSchema();
    }
    KeptSchema = static_cast<int>(schema);
    CSite::Serialize(ar); // the record's tag is kept
    if (KeptSchema == 1) {
        // Before schema 2 a multiplexer's type was not kept: it is the generic one.
        if (Word1 == kMultiplexerIconCode) {
            Word4 = kGenericMultiplexerType;
        }
        ar.SetObjectSchema(2);
    }
}

CUnivMux::CUnivMux(const CPoint& location, const std::string& name, WORD w1, WORD w2)
    : CMonitorSite(location, name, w1, w2) {}

CUnivMux::CUnivMux(const CUnivMux& other) : CMonitorSite(other) {
    CloneMenu(other);
}

void CUnivMux::operator=(const CUnivMux& other) {
    if (&other == this) {
        return; // clearing first would delete the very sites to be copied
    }
    Location = other.Location;
    String1 = other.String1;
    String2 = other.String2;
    String3 = other.String3;
    String4 = other.String4;
    Word1 = other.Word1;
    Word2 = other.Word2;
    Word3 = other.Word3;
    Word4 = other.Word4;
    TypeByte = other.TypeByte;
    MenuList.ClearArray();
    CloneMenu(other);
}

CUnivMux::~CUnivMux() = default;

void CUnivMux::CloneMenu(const CUnivMux& other) {
    // Only the site part of each entry is copied, whatever its class.
    for (int i = other.MenuList.GetUpperBound(); i >= 0; --i) {
        const auto* site = dynamic_cast<const CSite*>(other.MenuList.GetAt(i));
        MenuList.SetAtGrow(i, site != nullptr ? new CSite(*site) : nullptr);
    }
}

void CUnivMux::Serialize(CArchive& ar) {
    TypeByte = kTag;
    CMonitorSite::Serialize(ar);
    if (ar.IsStoring()) {
        MenuList.Serialize(ar);
        return;
    }
    if (KeptSchema != 1) {
        return; // a later schema keeps no menu here
    }
    std::vector<CObject*> sites = ReadSites(ar, "a menu entry");
    MenuList.ClearArray();
    for (CObject* site : sites) {
        MenuList.Add(site);
    }
}

void CUnivMux::CleanOwnedLists() {
    MenuList.ClearArray();
}

void CUnivMux::ForgetOwnedObjects() {
    MenuList.RemoveAll();
}

CPlan::CPlan(CPoint location, const std::string& name, WORD w1, const std::string& s2)
    : CSite(location, name, w1, 0, s2, {}, {}, 0, 0, 13) {}

void CPlan::Serialize(CArchive& ar) {
    SerializeTagged(ar, 13);
    if (ar.IsStoring()) {
        SiteList.Serialize(ar);
        return;
    }
    for (CObject* site : ReadSites(ar, "a plan's site")) {
        SiteList.AddTail(site);
    }
}

} // namespace carteva
