#include "readerctl/unitlink/clsDataEntry.h"

namespace mor::readerctl {

clsDataEntry::clsDataEntry() {
    m_store.LoadSetting(kAddressBookAppName);
}

int16_t clsDataEntry::GetEntryNumber(int16_t index, std::string& type, std::string& description,
                                     std::string& address) {
    const clsEthernet* entry = m_store.EthernetData(index);
    if (entry == nullptr) {
        type.clear();
        description.clear();
        address.clear();
        return 1;
    }
    type = std::to_string(entry->ComType);
    description = entry->Descript;
    address = entry->DataStr;
    return 0;
}

} // namespace mor::readerctl
