#pragma once
// The address book as the control asks it: the store, loaded when the control is made under
// the library's own name, its entry count and its entries by index.

#include "readerctl/unitlink/clsRegistryDataEntry.h"

#include <cstdint>
#include <string>

namespace mor::readerctl {

inline constexpr const char* kAddressBookAppName = "Trevicon";

class clsDataEntry {
public:
    clsDataEntry();

    int16_t NumberOfEntries() const { return m_store.ComTotal(); }
    // 0 and the entry's type ("0" or "1"), description and address; 1 and three empty texts
    // for an index past the end.
    int16_t GetEntryNumber(int16_t index, std::string& type, std::string& description,
                           std::string& address);

    clsRegistryDataEntry& Store() { return m_store; }

private:
    clsRegistryDataEntry m_store;
};

} // namespace mor::readerctl
