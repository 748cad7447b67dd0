#pragma once
// The initial-setup record (limits, video settings, auto-logout period), filed under key 64 of
// the keypads.

#include "console/site/CSite.h"

#include <array>

class CInitSetup : public CSite {
    DECLARE_SERIAL(CInitSetup)
public:
    static constexpr uint8_t kTypeTag = 8;
    static constexpr unsigned kSchema = 2;

    CInitSetup() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    uint16_t GetWord(int index) const;
    void SetWord(uint16_t word, int index);

    std::array<uint16_t, 8> m_Words{};
    uint16_t m_wExtra = 0; // schema 2 only
};
