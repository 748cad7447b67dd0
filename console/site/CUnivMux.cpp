/*
 * Reads and writes a universal multiplexer and copies it for editing. An edit runs on the object
 * from Clone and comes back through TakeCopyOf, which both go through the same copying code. Menu
 * entries are duplicated on the way, so the two objects never share one.
 */
#include "console/site/CUnivMux.h"

#include "console/site/SiteFields.h"

#include <vector>

namespace {

// Leaves m_nSchema and m_nRuntime of the target alone.
void CopySitePart(CSite& to, const CSite& from) {
    to.m_Location = from.m_Location;
    to.m_String1 = from.m_String1;
    to.m_String2 = from.m_String2;
    to.m_String3 = from.m_String3;
    to.m_String4 = from.m_String4;
    to.m_Word1 = from.m_Word1;
    to.m_Word2 = from.m_Word2;
    to.m_Word3 = from.m_Word3;
    to.m_Word4 = from.m_Word4;
    to.m_Byte = from.m_Byte;
}

// Copies of the entries, each a plain site as the sheet makes them.
std::vector<CSite*> CopyEntries(const CExtMenuArray& entries) {
    std::vector<CSite*> copies;
    copies.reserve(static_cast<size_t>(entries.GetSize()));
    for (const CObject* object : entries) {
        // A null or non-site entry fails the cast and is skipped, so the copy can be shorter than
        // the source.
        if (const auto* entry = dynamic_cast<const CSite*>(object)) {
            copies.push_back(new CSite(*entry));
        }
    }
    return copies;
}

} // namespace

IMPLEMENT_SERIAL(CUnivMux, CSite, VERSIONABLE_SCHEMA | CUnivMux::kSchema)

void CUnivMux::Serialize(CArchive& ar) {
    // A stored schema 2 is a plain monitor record, without menu entries.
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, CMonitorSite::kSchema) : kSchema;
    SerializeMonitorPart(ar, schema);
    // Schema 1 is the layout with the menu, and the one always written, although it is the lower
    // number.
    if (ar.IsStoring() || schema == kSchema) {
        m_MenuItems.Serialize(ar);
    }
}

void CUnivMux::CleanOwnedLists() {
    m_MenuItems.ClearArray();
}

void CUnivMux::ForgetOwnedObjects() {
    // Drops the pointers without deleting the entries, which the caller must then account for.
    m_MenuItems.RemoveAll();
}

std::span<const SiteField> CUnivMux::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CUnivMux, &CUnivMux::m_MenuItems>("m_MenuItems"),
    };
    static const std::vector<SiteField> fields = JoinFields(CMonitorSite::DescribeFields(), own);
    return fields;
}

std::unique_ptr<CUnivMux> CUnivMux::Clone() const {
    auto copy = std::make_unique<CUnivMux>();
    copy->TakeCopyOf(*this);
    return copy;
}

void CUnivMux::TakeCopyOf(const CUnivMux& other) {
    if (&other == this) {
        return;
    }
    // Copied before anything here changes, so a failure while copying leaves this object's own
    // fields and menu as they were.
    const std::vector<CSite*> copies = CopyEntries(other.m_MenuItems);
    CopySitePart(*this, other);
    m_MenuItems.ClearArray();
    for (CSite* entry : copies) {
        m_MenuItems.Add(entry);
    }
}
