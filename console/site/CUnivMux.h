#pragma once
// A universal multiplexer: a monitor site with its own menu of entries, which it owns.

#include "console/site/CExtMenuArray.h"
#include "console/site/CMonitorSite.h"

#include <memory>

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

    // A working copy for an edit: the site part and a copy of each menu entry.
    std::unique_ptr<CUnivMux> Clone() const;
    // Takes the site part of `other` and copies of its menu entries in place of its own, so an
    // edit is kept whole.
    void TakeCopyOf(const CUnivMux& other);

    CExtMenuArray m_MenuItems;
};
