#pragma once
// A map: `m_String1` is its picture file, `m_String2` its name. Its site list owns only part of
// its sites (map icons, preset icons, monitors, plain icons and recorders); the others belong
// to the document's maps. The document, which knows which is which, deletes them: the plan's
// destructor deletes nothing.

#include "console/site/CSite.h"
#include "console/site/CSiteList.h"

class CPlan : public CSite {
    DECLARE_SERIAL(CPlan)
public:
    static constexpr uint8_t kTypeTag = 13;

    CPlan() = default;
    using CSite::CSite;
    CPlan(const CPlan&) = delete;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    CSiteList m_SiteList;
};
