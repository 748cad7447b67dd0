#pragma once
// The initial-setup record (limits, video settings, auto-logout period), filed under key 64 of
// the keypads.

#include "console/site/CSite.h"
#include "console/site/SiteWords.h"

class CInitSetup : public CSite, public SiteWords<8> {
    DECLARE_SERIAL(CInitSetup)
public:
    static constexpr uint8_t kTypeTag = 8;
    static constexpr unsigned kSchema = 2;

    CInitSetup() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    uint16_t m_wExtra = 0; // schema 2 only
};
