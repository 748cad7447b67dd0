#include "console/site/CUnivMux.h"

#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CUnivMux, CSite, VERSIONABLE_SCHEMA | CUnivMux::kSchema)

void CUnivMux::Serialize(CArchive& ar) {
    // A stored schema 2 is a plain monitor record, without menu entries.
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, CMonitorSite::kSchema) : kSchema;
    SerializeMonitorPart(ar, schema);
    if (ar.IsStoring() || schema == kSchema) {
        m_MenuItems.Serialize(ar);
    }
}

void CUnivMux::CleanOwnedLists() {
    m_MenuItems.ClearArray();
}

void CUnivMux::ForgetOwnedObjects() {
    m_MenuItems.RemoveAll();
}

std::span<const SiteField> CUnivMux::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CUnivMux, &CUnivMux::m_MenuItems>("m_MenuItems"),
    };
    static const std::vector<SiteField> fields = JoinFields(CMonitorSite::DescribeFields(), own);
    return fields;
}
