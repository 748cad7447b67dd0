#pragma once
// The "Version Info" window: the identity of one mobile unit (serial number, vehicle id, MAC
// address, versions, disk capacity, sound and PAL), of the unit the control is connected to or
// of the unit that made the recording that is open. Made at its first use, kept until the
// operator closes it.

#include "platform/vb/VbForm.h"
#include "readerctl/core/SharedTables.h"

#include <string>

namespace mor::readerctl {

class frmShowVersion : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmShowVersion();

    // From the open recording's unit record; the badge is kept, not shown.
    void SetDisplayInfo(const ConnectionRecordData& unit, const std::string& badgeId);
    // From the connected unit's record.
    void InitDisplayInfo(const ConnectionRecordData& unit);
    const std::string& BadgeId() const { return m_badgeId; }
    std::string FieldText(const std::string& name) const;

private:
    void Fill(const ConnectionRecordData& unit);

    std::string m_badgeId;
};

} // namespace mor::readerctl
