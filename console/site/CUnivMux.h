#pragma once
// A universal multiplexer: a monitor site with its own menu of entries, which it owns.

#include "console/site/CExtMenuArray.h"
#include "console/site/CMonitorSite.h"

class CUnivMux : public CMonitorSite {
    DECLARE_SERIAL(CUnivMux)
public:
    static constexpr unsigned kSchema = 1;

    CUnivMux() = default;
    using CMonitorSite::CMonitorSite;
    CUnivMux(const CUnivMux&) = delete;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
    void CleanOwnedLists() override;
    void ForgetOwnedObjects() override;

    CExtMenuArray m_MenuItems;
};
