/*
 * Gives address book entries out as plain texts, either by index from the stored book or as the
 * choice made in one of two modal windows. Each choice is read from shared state after ShowModal
 * returns: for the list window from the store it was given, for the broadcast window from its
 * addrObj. The broadcast window may be filled long before it is shown, so it is kept between calls
 * until ShowAddrBook drops it.
 */
#include "readerctl/unitlink/clsDataEntry.h"

#include "readerctl/unitlink/frmListEditSelect.h"
#include "readerctl/unitlink/frmRQAddr.h"

namespace mor::readerctl {

clsDataEntry::clsDataEntry() {
    m_store.LoadSetting(kAddressBookAppName);
}

// Defined here, where both window types are complete: the header only declares them, and
// unique_ptr needs the full type to delete them.
clsDataEntry::~clsDataEntry() = default;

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

int16_t clsDataEntry::ShowSelectEditBox(std::string& type, std::string& description,
                                        std::string& address, std::string& password) {
    m_listWindow = std::make_unique<frmListEditSelect>();
    m_listWindow->StartFolder = StartFolder;
    m_listWindow->InitializeFormVariables(m_store);
    m_listWindow->ShowModal();
    m_listWindow->Unload();
    int16_t result = 1;
    // A ReturnValue of -1 stands for a choice made; ActiveIndex then says which entry.
    // IntegerReturnValue is looked at last, so a 2 there replaces either result, even when the
    // texts have already been filled.
    if (m_store.ReturnValue != -1) {
        result = 1;
    } else if (const clsEthernet* entry = m_store.EthernetData(m_store.ActiveIndex);
               m_store.ActiveIndex < 0 || entry == nullptr) {
        type.clear();
        description.clear();
        address.clear();
        password.clear();
    } else {
        type = entry->ComType == 0 ? "0" : "1";
        description = entry->Descript;
        address = entry->DataStr;
        password = entry->Password;
        result = 0;
    }
    if (m_store.IntegerReturnValue == 2) {
        result = 2;
    }
    m_listWindow.reset();
    return result;
}

int16_t clsDataEntry::AddRQAddr(const std::vector<std::string>& addresses,
                                const std::vector<std::string>& vehicleIds) {
    // Drops a window already there along with the units it was given, unlike AddAddr, which goes
    // on with it.
    m_broadcastWindow = std::make_unique<frmRQAddr>();
    m_broadcastWindow->Init(addresses, vehicleIds);
    return 0;
}

int16_t clsDataEntry::AddAddr(const std::vector<std::string>& addresses,
                              const std::vector<std::string>& serialNumbers,
                              const std::vector<std::string>& unitNames,
                              const std::vector<uint8_t>& unitTypes) {
    if (!m_broadcastWindow) {
        m_broadcastWindow = std::make_unique<frmRQAddr>();
    }
    m_broadcastWindow->InitAll(addresses, serialNumbers, unitNames, unitTypes);
    return 0;
}

int16_t clsDataEntry::ShowAddrBook(std::string& type, std::string& description,
                                   std::string& address, std::string& password) {
    if (!m_broadcastWindow) {
        m_broadcastWindow = std::make_unique<frmRQAddr>();
    }
    m_broadcastWindow->ShowModal();
    m_broadcastWindow->Unload();
    int16_t result = 1;
    // This points into the window, so the texts are copied out before the window is reset below. A
    // unit without an address counts as no choice.
    const clsEthernet* chosen = m_broadcastWindow->addrObj.get();
    if (chosen != nullptr && !chosen->DataStr.empty()) {
        type = "0";
        description = chosen->Descript;
        address = chosen->DataStr;
        password = chosen->Password;
        result = 0;
    } else {
        type.clear();
        description.clear();
        address.clear();
        password.clear();
    }
    m_broadcastWindow->CLeanup();
    m_broadcastWindow.reset();
    return result;
}

} // namespace mor::readerctl
