#pragma once
// The address book as the control asks it: the store, loaded when the control is made under
// the library's own name, its entry count and its entries by index, the list window that
// shows and edits it, and the broadcast list of the units heard on the network.

#include "readerctl/unitlink/clsRegistryDataEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class frmListEditSelect;
class frmRQAddr;

inline constexpr const char* kAddressBookAppName = "Trevicon";

class clsDataEntry {
public:
    clsDataEntry();
    ~clsDataEntry();

    int16_t NumberOfEntries() const { return m_store.ComTotal(); }
    // 0 and the entry's type ("0" or "1"), description and address; 1 and three empty texts
    // for an index past the end.
    int16_t GetEntryNumber(int16_t index, std::string& type, std::string& description,
                           std::string& address);

    // Shows the list window modally: 0 and the chosen entry's four texts; 1 when none was
    // chosen (the texts as they were after Cancel, empty after a Connect without a line); 2
    // when the store says so.
    int16_t ShowSelectEditBox(std::string& type, std::string& description, std::string& address,
                              std::string& password);
    // Hand the broadcast list the announced mobile units (a new window) or the units that
    // answered the discovery question (the window there is, else a new one). Always 0.
    int16_t AddRQAddr(const std::vector<std::string>& addresses,
                      const std::vector<std::string>& vehicleIds);
    int16_t AddAddr(const std::vector<std::string>& addresses,
                    const std::vector<std::string>& serialNumbers,
                    const std::vector<std::string>& unitNames,
                    const std::vector<uint8_t>& unitTypes);
    // Shows the broadcast list modally: 0 and the chosen unit (type "0"), else 1 and four
    // empty texts. The window goes afterwards.
    int16_t ShowAddrBook(std::string& type, std::string& description, std::string& address,
                         std::string& password);

    clsRegistryDataEntry& Store() { return m_store; }
    // The folder the list window's file dialogs start in.
    std::string StartFolder;
    // The windows while they are shown (the broadcast list from AddRQAddr on).
    frmListEditSelect* ListWindow() { return m_listWindow.get(); }
    frmRQAddr* BroadcastWindow() { return m_broadcastWindow.get(); }

private:
    clsRegistryDataEntry m_store;
    std::unique_ptr<frmListEditSelect> m_listWindow;
    std::unique_ptr<frmRQAddr> m_broadcastWindow;
};

} // namespace mor::readerctl
