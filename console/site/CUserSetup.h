#pragma once
// A user: `m_String1` the login name, `m_String2` the full name (the key of the user map),
// `m_String3` the password. Each map's keys are what is granted: privilege names, camera and
// monitor numbers as decimal text, map names.

#include "console/site/CGrantMap.h"
#include "console/site/CSite.h"

#include <string_view>

class CUserSetup : public CSite {
    DECLARE_SERIAL(CUserSetup)
public:
    static constexpr uint8_t kTypeTag = 15;

    CUserSetup() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;

    // Whether `entered` is this user's password. The one place a password is compared: the
    // user file holds it as typed, so it must match exactly, case and all.
    bool CheckPassword(std::string_view entered) const;

    CGrantMap m_Rights;
    CGrantMap m_Cameras;
    CGrantMap m_Monitors;
    CGrantMap m_Maps;
};
