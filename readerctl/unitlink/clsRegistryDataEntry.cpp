/*
 * Moves the address book between memory, numbered values in the settings store and list files. An
 * entry's values are stored under names ending in its index, and TotalKey says how many to read
 * back. LoadSetting comes first, because it sets the application name that EncodeSetting saves
 * under. Adding, deleting and resetting touch memory only until EncodeSetting runs; ReadListFile
 * calls it itself after a file read without trouble.
 */
#include "readerctl/unitlink/clsRegistryDataEntry.h"

#include "platform/base/Format.h"
#include "platform/crypto/SecretBox.h"
#include "platform/vb/VbPrompts.h"
#include "platform/vb/VbSettings.h"
#include "platform/win/FileIo.h"
#include "platform/win/Warning.h"
#include "platform/win/WinPath.h"
#include "readerctl/unitlink/AddressBookScramble.h"
#include "readerctl/unitlink/AddressListFile.h"
#include "readerctl/unitlink/UserSecrets.h"

#include <filesystem>
#include <optional>

namespace mor::readerctl {

namespace {

constexpr const char* kSection = "DataComSets";

// A stored number; `missing` when absent, `bad` when not a whole number in range.
int StoredNumber(const std::string& app, const std::string& name, int missing, int low, int high,
                 int bad) {
    // An absent value is normal and gives `missing` without a warning; only a malformed one is
    // reported.
    const std::string text = vb::GetSetting(app, kSection, name, "\x01");
    if (text == "\x01") {
        return missing;
    }
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        // stol stops at the first character that is not a digit, so `used` has to reach the end:
        // "12x" gives 12 with 2 of 3 characters used and is refused. Text without a number, or one
        // too large for a long, throws and ends at the same warning.
        if (used == text.size() && value >= low && value <= high) {
            return int(value);
        }
    } catch (const std::exception&) {
    }
    win::ReportWarning("address book: the stored \"" + name + "\" is not a number in range");
    return bad;
}

std::string ValueSuffix(size_t index) {
    return std::to_string(index);
}

} // namespace

void clsRegistryDataEntry::LoadSetting(const std::string& appName) {
    m_appName = appName;
    m_entries.clear();
    // A count outside the range becomes 0, not the nearest limit: a stored 501 loads an empty
    // book.
    const int total = StoredNumber(appName, "TotalKey", 0, 0, kMostEntries, 0);
    ActiveIndex = int16_t(StoredNumber(appName, "ActiveIndex", 0, -1, 32767, 0));
    // With 3 entries a stored 5 becomes 0, while -1 stays. In an empty book the index is 0 with no
    // entry behind it, which EthernetData answers with null.
    if (ActiveIndex >= total) {
        ActiveIndex = 0;
    }
    std::optional<crypto::SecretBox> key;
    bool keyTried = false;
    for (int n = 0; n < total; ++n) {
        const std::string suffix = ValueSuffix(size_t(n));
        clsEthernet entry;
        entry.ComType = uint8_t(StoredNumber(appName, "ComType" + suffix, 0, 0, 255, 0));
        entry.Descript = vb::GetSetting(appName, kSection, "Descript" + suffix, "0");
        entry.DataStr = vb::GetSetting(appName, kSection, "DataKey" + suffix, "0");
        const std::string stored = vb::GetSetting(appName, kSection, "PW" + suffix, "");
        if (crypto::SecretBox::IsSealed(stored)) {
            // The key file is opened at the first sealed password and tried once for the whole
            // book, so a key that cannot be had is not reported again for each entry.
            if (!keyTried) {
                key = UserSecretKey("address book");
                keyTried = true;
            }
            std::optional<std::string> password = key ? key->Open(stored) : std::nullopt;
            if (!password) {
                win::ReportWarning(Format("address book: the password of entry %d does not open "
                                          "with this user's key; it is taken as empty",
                                          n));
            }
            entry.Password = password.value_or("");
        } else {
            // The old scramble: taken once, sealed at the next save.
            entry.Password = UnscramblePassword(stored);
        }
        m_entries.push_back(std::move(entry));
    }
}

bool clsRegistryDataEntry::EncodeSetting() {
    std::vector<std::pair<std::string, std::string>> values;
    // An empty book needs no key; the zero count alone is enough for LoadSetting to read it back
    // as empty.
    if (m_entries.empty()) {
        values.emplace_back("TotalKey", "0");
        return vb::SaveSection(m_appName, kSection, values);
    }
    std::optional<crypto::SecretBox> key;
    // The first entry with a password fetches the key, so a book without passwords can be saved
    // without one. Stopping here, before anything is written, leaves the stored book as it was.
    // This loop is also what lets the one below use `key` unchecked: it is set whenever some
    // password is not empty.
    for (const clsEthernet& entry : m_entries) {
        if (!entry.Password.empty()) {
            key = UserSecretKey("address book");
            if (!key) {
                win::ReportWarning("address book not saved: its passwords cannot be sealed");
                return false;
            }
            break;
        }
    }
    values.emplace_back("ActiveIndex", std::to_string(ActiveIndex));
    values.emplace_back("TotalKey", std::to_string(m_entries.size()));
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const clsEthernet& entry = m_entries[n];
        const std::string suffix = ValueSuffix(n);
        values.emplace_back("ComType" + suffix, std::to_string(entry.ComType));
        values.emplace_back("Descript" + suffix, entry.Descript);
        values.emplace_back("PW" + suffix, entry.Password.empty() ? "" : key->Seal(entry.Password));
        values.emplace_back("DataKey" + suffix, entry.DataStr);
    }
    if (!vb::SaveSection(m_appName, kSection, values)) {
        win::ReportWarning("address book not saved: the settings store could not be written");
        return false;
    }
    return true;
}

bool clsRegistryDataEntry::AddData(uint8_t DataType, const std::string& descrp,
                                   const std::string& DataStr, const std::string& passw) {
    // LoadSetting accepts counts up to the same limit, so a larger book would be saved but come
    // back empty.
    if (ComTotal() >= kMostEntries) {
        vb::MsgBox("Only " + std::to_string(kMostEntries) + " entries are allowed...", vb::vbOKOnly,
                   "Message");
        return false;
    }
    m_entries.push_back(clsEthernet{DataType, descrp, DataStr, passw});
    return true;
}

void clsRegistryDataEntry::DeleteData(int16_t index) {
    if (index < 0 || index >= ComTotal()) {
        vb::MsgBox("Invalid index! Can not delete data!", vb::vbOKOnly, "Message");
        return;
    }
    // Later entries move down by one: after entry 2 goes, the former 3 is found at 2. ActiveIndex
    // is not adjusted, and pointers got earlier from EthernetData must not be used any more.
    m_entries.erase(m_entries.begin() + index);
}

void clsRegistryDataEntry::ResetListData() {
    m_entries.clear();
}

clsEthernet* clsRegistryDataEntry::EthernetData(int16_t index) {
    if (index < 0 || index >= ComTotal()) {
        return nullptr;
    }
    // The pointer goes into the vector, so it holds only until entries are added, deleted or
    // reset.
    return &m_entries[size_t(index)];
}

std::string clsRegistryDataEntry::RefusedTextMessage(const std::string& descrp,
                                                     const std::string& DataStr) {
    // The description is tested first, so when both texts are refused the message names only the
    // description.
    if (std::string problem = ListTextProblem(descrp); !problem.empty()) {
        return "The description cannot be taken: " + problem + ".";
    }
    if (std::string problem = ListTextProblem(DataStr); !problem.empty()) {
        return "The address cannot be taken: " + problem + ".";
    }
    return {};
}

bool clsRegistryDataEntry::WriteListFile(const std::string& path) {
    std::vector<AddressListEntry> lines;
    for (const clsEthernet& entry : m_entries) {
        lines.push_back(
            {entry.ComType, entry.DataStr, entry.Descript, ScramblePassword(entry.Password)});
    }
    // All lines are turned into bytes before the path is touched, so an entry that cannot be
    // written leaves an existing file as it was.
    Result<std::string> bytes = WriteAddressList(lines);
    if (!bytes.ok()) {
        vb::MsgBox(path + ": " + bytes.error().message, vb::vbExclamation, "Message");
        return false;
    }
    const Result<std::filesystem::path> file = win::ToNativePath(path);
    if (!file.ok()) {
        return false;
    }
    // The file carries the scramble: it is the user's alone from its first byte.
    return win::WriteFileAtomically(file.value(), bytes.value(), win::FileAccess::OwnerOnly).ok();
}

bool clsRegistryDataEntry::ReadListFile(const std::string& path) {
    // The book is emptied before the file is looked at: after a missing file it is empty in
    // memory, while the store still holds the former one.
    ResetListData();
    const Result<std::filesystem::path> file = win::ToNativePath(path);
    Result<std::optional<std::string>> bytes =
        file.ok() ? win::ReadFileIfExists(file.value())
                  : Result<std::optional<std::string>>(MakeError(file.error().message));
    AddressListRead read;
    // A path that cannot be converted, a failed read and an absent file all become the same
    // problem, so one test below covers them.
    if (!bytes.ok() || !bytes.value()) {
        read.problem = "missing";
    } else {
        read = ReadAddressList(*bytes.value());
    }
    for (const AddressListEntry& entry : read.entries) {
        AddData(entry.comType, entry.description, entry.address,
                UnscramblePassword(entry.storedPassword));
    }
    if (!read.quotedLines.empty()) {
        std::string named;
        for (int line : read.quotedLines) {
            named += (named.empty() ? "" : ", ") + std::to_string(line);
        }
        vb::MsgBox("Entries left out of " + path +
                       ": a description or address holds a double quote (line " + named + ")",
                   vb::vbExclamation, "Message");
    }
    // Lines left out for a quote do not fail the import by themselves; the rest is saved. A
    // problem returns before the save, so the entries read so far are in memory only.
    if (!read.problem.empty()) {
        win::ReportWarning("list file " + path + ": " + read.problem);
        vb::MsgBox("Cannot open " + path, vb::vbOKOnly, "");
        return false;
    }
    EncodeSetting();
    return true;
}

} // namespace mor::readerctl
