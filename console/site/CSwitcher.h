/*
 * Declares a site record that adds five string maps and a run of three words. Both directions of
 * Serialize leave the type tag at 16, whatever the object held before.
 */
#pragma once
// A matrix switcher's programming record.

#include "console/site/CSite.h"
#include "console/site/SiteWords.h"
#include "platform/archive/MapStringToString.h"

class CSwitcher : public CSite, public SiteWords<3> {
    DECLARE_SERIAL(CSwitcher)
public:
    static constexpr uint8_t kTypeTag = 16;

    CSwitcher() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    CMapStringToString m_Map1;
    CMapStringToString m_Map2;
    CMapStringToString m_Map3;
    CMapStringToString m_Map4;
    CMapStringToString m_Map5;
};
