#pragma once
// A monitor on a map or on the monitor screen (type tag 1). Icon code 104 marks a multiplexer,
// whose `m_Word4` is its multiplexer type (0 to 13, 13 the generic one).

#include "console/site/CSite.h"

class CMonitorSite : public CSite {
    DECLARE_SERIAL(CMonitorSite)
public:
    static constexpr uint8_t kTypeTag = 1;
    static constexpr unsigned kSchema = 2;
    static constexpr uint16_t kMultiplexerIconCode = 104;
    static constexpr uint16_t kGenericMultiplexerType = 13;
    static constexpr uint16_t kUniversalMultiplexerIconCode = 105;
    static constexpr uint16_t kLeaveMonitorScreenIconCode = 95;
    // The icon of a site is the icon resource of this number + its icon code.
    static constexpr unsigned kIconBase = 399;

    CMonitorSite() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;

    // The icon and, but on a multiplexer or the icon that leaves the monitor screen, the number;
    // nothing when the device context cannot reach the site's rectangle.
    virtual void DrawIcon(CDC* dc);

protected:
    // The record of a monitor under the given stored schema (loading) or the current one.
    void SerializeMonitorPart(CArchive& ar, unsigned schema);
};
