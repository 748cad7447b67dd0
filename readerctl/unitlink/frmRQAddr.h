#pragma once
// The broadcast list: a small modal list of the units heard on the network, the mobile units
// that announced themselves first, then the recorders that answered the discovery question,
// from which the operator picks the unit to connect to.

#include "platform/vb/VbForm.h"
#include "readerctl/unitlink/clsEthernet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mor::vb {
class VbListView;
}

namespace mor::readerctl {

class frmRQAddr : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmRQAddr();

    // The announced mobile units.
    void Init(const std::vector<std::string>& addresses,
              const std::vector<std::string>& vehicleIds);
    // The units that answered the discovery question.
    void InitAll(const std::vector<std::string>& addresses,
                 const std::vector<std::string>& serialNumbers,
                 const std::vector<std::string>& unitNames, const std::vector<uint8_t>& unitTypes);
    void CLeanup() { addrObj.reset(); }
    static std::string GetUnitType(uint8_t code);

    // The unit chosen: DataStr its address (empty: none), Descript the first column.
    std::unique_ptr<clsEthernet> addrObj;

    vb::VbListView* ListView1() const;
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void BuildList();

    struct Announced {
        std::vector<std::string> addresses;
        std::vector<std::string> vehicleIds;
    };
    struct Discovered {
        std::vector<std::string> addresses;
        std::vector<std::string> serialNumbers;
        std::vector<std::string> unitNames;
        std::vector<uint8_t> unitTypes;
    };
    std::optional<Announced> m_announced;
    std::optional<Discovered> m_discovered;
};

} // namespace mor::readerctl
