// Fuzz entry point for address list files: any bytes as a ".lst" file. At most 500 entries
// come out; the entries read, written again, read back the same; every stored password
// unscrambles to nothing or to a short text.
#include "readerctl/unitlink/AddressListFile.h"
#include "fuzz/FuzzChecks.h"
#include "readerctl/unitlink/AddressBookScramble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace mor::readerctl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const AddressListRead read = ReadAddressList(bytes);
    if (read.entries.size() + read.quotedLines.size() > size_t(kMostListEntries)) {
        fuzzcheck::Fail("more entries read than a list may hold");
    }
    for (const AddressListEntry& entry : read.entries) {
        if (UnscramblePassword(entry.storedPassword).size() > 4) {
            fuzzcheck::Fail("a stored password unscrambles to more than four characters");
        }
    }
    const auto written = WriteAddressList(read.entries);
    if (!written.ok()) {
        return 0; // a text a line cannot hold (a line break kept inside quotes)
    }
    const AddressListRead again = ReadAddressList(written.value());
    if (!again.problem.empty() || !again.quotedLines.empty() ||
        again.entries.size() != read.entries.size()) {
        fuzzcheck::Fail("the list written back reads with a problem or another number of entries");
    }
    for (size_t n = 0; n < again.entries.size(); ++n) {
        const AddressListEntry& a = read.entries[n];
        const AddressListEntry& b = again.entries[n];
        if (a.comType != b.comType || a.address != b.address || a.description != b.description ||
            a.storedPassword != b.storedPassword) {
            fuzzcheck::Fail("an entry written back reads differently");
        }
    }
    return 0;
}
