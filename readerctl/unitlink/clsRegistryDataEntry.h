#pragma once
// The address book in memory, loaded from and saved to the section "DataComSets" of the
// per-user settings under the library's name, and exported to and imported from list files.
// Passwords are sealed in the settings store under the user's key file; a value still in the
// old scramble's form is read once and sealed at the next save. List files keep the scramble.

#include "readerctl/unitlink/clsEthernet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsRegistryDataEntry {
public:
    static constexpr int16_t kMostEntries = 500;

    // Loads the book of `appName` and remembers the name for EncodeSetting.
    void LoadSetting(const std::string& appName);
    // Saves the whole book in one save of the store: new values and the removal of stale ones
    // together, so a failed save leaves the book stored before whole. False when not saved.
    bool EncodeSetting();

    // False, after the message, when the book is full.
    bool AddData(uint8_t DataType, const std::string& descrp, const std::string& DataStr,
                 const std::string& passw);
    void DeleteData(int16_t index);
    void ResetListData();
    // The entry at `index`; none past the end.
    clsEthernet* EthernetData(int16_t index);
    int16_t ComTotal() const { return int16_t(m_entries.size()); }

    // Exports the book to a list file (made for the user alone); false when nothing was
    // written (a text a line cannot hold is named in a message).
    bool WriteListFile(const std::string& path);
    // Replaces the book by a list file's entries and saves it; a file that cannot be read whole
    // gives "Cannot open " and the path, keeping the entries read before the trouble. Entries
    // whose texts hold a double quote are left out and their lines named.
    bool ReadListFile(const std::string& path);

    // The message for a description or address the book does not take ("" when it takes it).
    static std::string RefusedTextMessage(const std::string& descrp, const std::string& DataStr);

    int16_t ActiveIndex = 0;
    int16_t ReturnValue = 0;
    int16_t IntegerReturnValue = 0;

private:
    std::vector<clsEthernet> m_entries;
    std::string m_appName;
};

} // namespace mor::readerctl
