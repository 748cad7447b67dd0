// The address book over a registry store of the test's own: loading and saving the section,
// sealed passwords and the old scramble, the limits and messages, a save that fails at the
// system-call seam, and list files written by hand.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/SysCalls.h"
#include "platform/win/Warning.h"
#include "readerctl/unitlink/AddressBookScramble.h"
#include "readerctl/unitlink/clsDataEntry.h"
#include "readerctl/unitlink/clsRegistryDataEntry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;
namespace fs = std::filesystem;

constexpr const char* kKey = "VB and VBA Program Settings\\Trevicon";
constexpr const char* kSection = "DataComSets";

class AddressBookTest : public DriveRootTest {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        DriveRootTest::SetUp();
    }
    fs::path StoreFile() const { return root / "registry.txt"; }
    // The store as a fresh reader of the file sees it.
    mor::win::RegistryStore Stored() const { return mor::win::RegistryStore(StoreFile()); }
    std::string StoredValue(const std::string& name) const {
        return Stored().GetString(kKey, kSection, name, "<none>");
    }
    void Put(const std::string& name, const std::string& value) {
        ASSERT_TRUE(
            mor::win::RegistryStore::Instance().WriteString(kKey, kSection, name, value).ok());
    }
    // Values of the section in the store file, by their lines.
    std::vector<std::string> SectionValueNames() const {
        std::ifstream in(StoreFile());
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);) {
            if (line.find(kSection) != std::string::npos) {
                names.push_back(line);
            }
        }
        return names;
    }
    fs::path WriteList(const std::string& name, const std::string& bytes) {
        const fs::path file = root / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    clsRegistryDataEntry Loaded() {
        clsRegistryDataEntry book;
        book.LoadSetting("Trevicon");
        return book;
    }

    mor::afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view text) { warnings.emplace_back(text); }};
};

TEST_F(AddressBookTest, ANewBookLoadsEmptyAndSavesTheCountAlone) {
    clsRegistryDataEntry book = Loaded();
    EXPECT_EQ(book.ComTotal(), 0);
    EXPECT_EQ(book.ActiveIndex, 0);
    ASSERT_TRUE(book.EncodeSetting());
    EXPECT_EQ(StoredValue("TotalKey"), "0");
    EXPECT_EQ(SectionValueNames().size(), 1u);
}

TEST_F(AddressBookTest, TheStoredActiveIndexIsTakenWhenItPointsAtAnEntry) {
    struct Case {
        const char* name;
        std::string stored;
        int16_t loaded;
    };
    for (const Case& c : std::vector<Case>{{"equal to the count", "2", 0},
                                           {"nothing chosen", "-1", -1},
                                           {"the last entry", "1", 1},
                                           {"not a number", "x", 0}}) {
        SCOPED_TRACE(c.name);
        Put("TotalKey", "2");
        Put("ActiveIndex", c.stored);
        EXPECT_EQ(Loaded().ActiveIndex, c.loaded);
    }
}

TEST_F(AddressBookTest, ABookWrittenByHandLoadsWithItsDefaultsAndOldScrambles) {
    Put("TotalKey", "2");
    Put("ComType0", "1");
    Put("Descript0", "Depot");
    Put("DataKey0", "5551234");
    Put("PW0", "20455A6F"); // m 20: '1' 49+20=0x45, '2' 50+40=0x5A, '3' 51+60=0x6F
    Put("PW1", "123456");   // six characters: not a scramble of a 3 or 4 digit password
    clsRegistryDataEntry book = Loaded();
    ASSERT_EQ(book.ComTotal(), 2);
    const clsEthernet& depot = *book.EthernetData(0);
    EXPECT_EQ(depot.ComType, 1);
    EXPECT_EQ(depot.Descript, "Depot");
    EXPECT_EQ(depot.DataStr, "5551234");
    EXPECT_EQ(depot.Password, "123");
    const clsEthernet& bare = *book.EthernetData(1);
    EXPECT_EQ(bare.ComType, 0);
    EXPECT_EQ(bare.Descript, "0");
    EXPECT_EQ(bare.DataStr, "0");
    EXPECT_EQ(bare.Password, "");
    EXPECT_EQ(book.EthernetData(2), nullptr);

    // Read once in the old form, sealed at the next save.
    ASSERT_TRUE(book.EncodeSetting());
    EXPECT_TRUE(StoredValue("PW0").starts_with("sb1:")) << StoredValue("PW0");
    EXPECT_EQ(Loaded().EthernetData(0)->Password, "123");
}

TEST_F(AddressBookTest, AStoredPasswordOpensWithTheKeyAndHoldsNeitherItNorItsScramble) {
    clsRegistryDataEntry book = Loaded();
    book.AddData(0, "Gate", "127.0.0.9", "4782");
    std::set<std::string> forms;
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(book.EncodeSetting());
        const std::string stored = StoredValue("PW0");
        forms.insert(stored);
        EXPECT_TRUE(stored.starts_with("sb1:"));
        EXPECT_EQ(stored.find("4782"), std::string::npos);
        EXPECT_EQ(UnscramblePassword(stored), "") << "not the scramble";
        EXPECT_EQ(Loaded().EthernetData(0)->Password, "4782");
    }
    EXPECT_EQ(forms.size(), 2u) << "a fresh nonce at every save";
    const fs::path keyFile = root / "secrets.key";
    ASSERT_TRUE(fs::exists(keyFile));
    EXPECT_EQ(fs::status(keyFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Another user's key (a new key file): the password loads empty, and is not logged.
    fs::remove(keyFile);
    warnings.clear();
    clsRegistryDataEntry other = Loaded();
    EXPECT_EQ(other.EthernetData(0)->Password, "");
    EXPECT_EQ(other.EthernetData(0)->DataStr, "127.0.0.9");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("does not open"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("sb1:"), std::string::npos);
}

TEST_F(AddressBookTest, ADeletedEntryLeavesNoStaleValuesAtTheNextSave) {
    clsRegistryDataEntry book = Loaded();
    for (int n = 0; n < 5; ++n) {
        book.AddData(uint8_t(n % 2), "Unit " + std::to_string(n), "127.0.0." + std::to_string(n),
                     n == 4 ? "999" : "");
    }
    ASSERT_TRUE(book.EncodeSetting());
    book.DeleteData(2);
    ASSERT_TRUE(book.EncodeSetting());
    EXPECT_EQ(StoredValue("TotalKey"), "4");
    for (int n = 0; n < 4; ++n) {
        const int was = n < 2 ? n : n + 1;
        EXPECT_EQ(StoredValue("Descript" + std::to_string(n)), "Unit " + std::to_string(was));
        EXPECT_EQ(StoredValue("ComType" + std::to_string(n)), std::to_string(was % 2));
    }
    EXPECT_EQ(StoredValue("ComType4"), "<none>");
    EXPECT_EQ(StoredValue("PW2"), "") << "an empty password is stored empty";
    EXPECT_EQ(Loaded().EthernetData(3)->Password, "999");

    book.DeleteData(4);
    ASSERT_EQ(prompts.Texts(), (std::vector<std::string>{"Invalid index! Can not delete data!"}));
}

TEST_F(AddressBookTest, TheFiveHundredthEntryIsTakenAndTheNextRefused) {
    clsRegistryDataEntry book = Loaded();
    for (int n = 0; n < 500; ++n) {
        ASSERT_TRUE(book.AddData(0, "u", "127.0.0.1", ""));
    }
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_FALSE(book.AddData(0, "u", "127.0.0.1", ""));
    EXPECT_EQ(book.ComTotal(), 500);
    EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Only 500 entries are allowed..."}));
}

TEST_F(AddressBookTest, ASaveFailedAtTheSeamLeavesTheOldBookStored) {
    clsRegistryDataEntry book = Loaded();
    book.AddData(0, "Old", "127.0.0.2", "123");
    book.AddData(0, "Kept", "127.0.0.3", "");
    ASSERT_TRUE(book.EncodeSetting());
    book.ResetListData();
    book.AddData(1, "New", "5550000", "");
    for (const mor::win::SysCallFault& fault :
         {mor::win::SysCallFault{mor::win::SysCall::Rename, 1, EIO},
          mor::win::SysCallFault{mor::win::SysCall::Write, 1, ENOSPC},
          mor::win::SysCallFault{mor::win::SysCall::Fsync, 1, EIO}}) {
        mor::win::ScopedSysCallFaults faults({fault});
        EXPECT_FALSE(book.EncodeSetting());
        EXPECT_GE(faults.Fired(), 1);
        clsRegistryDataEntry again = Loaded();
        ASSERT_EQ(again.ComTotal(), 2);
        EXPECT_EQ(again.EthernetData(1)->Descript, "Kept");
        EXPECT_EQ(again.EthernetData(0)->Password, "123");
    }
    ASSERT_TRUE(book.EncodeSetting());
    EXPECT_EQ(Loaded().ComTotal(), 1);
}

TEST_F(AddressBookTest, TheFacadeGivesEntriesByIndex) {
    {
        clsRegistryDataEntry book = Loaded();
        book.AddData(1, "Depot", "5551234", "");
        ASSERT_TRUE(book.EncodeSetting());
    }
    clsDataEntry facade;
    EXPECT_EQ(facade.NumberOfEntries(), 1);
    std::string type, description, address;
    EXPECT_EQ(facade.GetEntryNumber(0, type, description, address), 0);
    EXPECT_EQ(type + "|" + description + "|" + address, "1|Depot|5551234");
    EXPECT_EQ(facade.GetEntryNumber(1, type, description, address), 1);
    EXPECT_EQ(type + description + address, "");
}

TEST(AddressBookScrambleTest, PasswordsOfThreeAndFourDigitsComeBackFromEightAndTenCharacters) {
    std::set<std::string> multipliers;
    for (int n = 0; n < 300; ++n) {
        const std::string three = ScramblePassword("999");
        const std::string four = ScramblePassword("1119");
        ASSERT_EQ(three.size(), 8u) << three;
        ASSERT_EQ(four.size(), 10u) << four;
        EXPECT_EQ(UnscramblePassword(three), "999");
        EXPECT_EQ(UnscramblePassword(four), "1119");
        const int m = std::stoi(three.substr(0, 2));
        EXPECT_TRUE(m >= 10 && m <= 49) << m;
        multipliers.insert(three.substr(0, 2));
    }
    EXPECT_GT(multipliers.size(), 20u) << "the multiplier is drawn at random";
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(ScramblePassword("123456"), "");
    for (const char* stored : {"123456", "20455A", "2045ZZ6F", "xx455A6F", "", "20000000"}) {
        EXPECT_EQ(UnscramblePassword(stored), "") << stored;
    }
}

// List files, written by hand from the layout.
TEST_F(AddressBookTest, ListFilesReadAsTheirLayoutSays) {
    std::string sevenHundred = "1000\r\n700\r\n";
    for (int n = 0; n < 700; ++n) {
        sevenHundred += "0,\"127.0.0." + std::to_string(n % 250) + "\",\"Unit " +
                        std::to_string(n) + "\",\"\"\r\n";
    }
    struct Case {
        const char* name;
        std::string bytes;
        int16_t entries;
        std::string firstPassword;
        std::string lastDescription;
    };
    const std::vector<Case> cases = {
        {"the older layout: count first, no passwords",
         "3\r\n0,\"10.0.0.1\",\"One\"\r\n1,\"5551234\",\"Two\"\r\n0 , \"10.0.0.3\" , \"Three\" "
         "\r\n",
         3, "", "Three"},
        {"the current layout with a scrambled password",
         "1000\r\n2\r\n0,\"10.0.0.1\",\"One\",\"20455A6F\"\r\n1,\"5551234\",\"Two\",\"\"\r\n", 2,
         "123", "Two"},
        {"700 announced give the first 500", sevenHundred, 500, "", "Unit 499"},
        {"the marker and the count on one line", "1000,1\r\n0,\"a\",\"b\",\"\"\r\n", 1, "", "b"},
        {"LF alone ends a line too", "1\n0,\"a\",\"Only\"\n", 1, "", "Only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsRegistryDataEntry book = Loaded();
        book.ResetListData();
        book.AddData(0, "before", "x", "");
        EXPECT_TRUE(book.ReadListFile(WriteList("in.lst", c.bytes).string()));
        ASSERT_EQ(book.ComTotal(), c.entries);
        EXPECT_EQ(book.EthernetData(0)->Password, c.firstPassword);
        EXPECT_EQ(book.EthernetData(int16_t(c.entries - 1))->Descript, c.lastDescription);
        EXPECT_EQ(Loaded().ComTotal(), c.entries) << "the book is saved";
    }
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(AddressBookTest, AnEmptyListFileEmptiesTheBookAndSavesItQuietly) {
    clsRegistryDataEntry book = Loaded();
    book.AddData(0, "before", "x", "");
    ASSERT_TRUE(book.EncodeSetting());
    EXPECT_TRUE(book.ReadListFile(WriteList("empty.lst", "1000\r\n0\r\n").string()));
    EXPECT_EQ(book.ComTotal(), 0);
    EXPECT_EQ(StoredValue("TotalKey"), "0");
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(AddressBookTest, AListFileThatCannotBeReadWholeKeepsWhatCameBeforeAndTheStoredBook) {
    clsRegistryDataEntry stored = Loaded();
    stored.AddData(0, "Stored", "127.0.0.4", "");
    ASSERT_TRUE(stored.EncodeSetting());
    struct Case {
        const char* name;
        std::string bytes;
        int16_t kept;
    };
    const std::vector<Case> cases = {
        {"the file ends early", "1000\r\n3\r\n0,\"a\",\"One\",\"\"\r\n", 1},
        {"a type that is not a number", "2\r\n0,\"a\",\"One\"\r\nx,\"b\",\"Two\"\r\n", 1},
        {"a count that is not a number", "1000\r\nmany\r\n", 0},
        {"an empty file", "", 0},
        {"a line short of its fields", "1000\r\n1\r\n0,\"a\",\"One\"\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsRegistryDataEntry book = Loaded();
        const fs::path file = WriteList("bad.lst", c.bytes);
        EXPECT_FALSE(book.ReadListFile(file.string()));
        EXPECT_EQ(book.ComTotal(), c.kept);
        ASSERT_FALSE(prompts.Texts().empty());
        EXPECT_EQ(prompts.Texts().back(), "Cannot open " + file.string());
        EXPECT_EQ(Loaded().EthernetData(0)->Descript, "Stored") << "the store keeps its book";
    }
    clsRegistryDataEntry book = Loaded();
    EXPECT_FALSE(book.ReadListFile((root / "missing.lst").string()));
}

TEST_F(AddressBookTest, ADoubleQuoteInATextIsRefusedOnImportAndExportWithTheLineNamed) {
    clsRegistryDataEntry book = Loaded();
    const fs::path file = WriteList("quote.lst", "1000\r\n3\r\n"
                                                 "0,\"10.0.0.1\",\"One\",\"\"\r\n"
                                                 "0,\"10.0.0.2\",\"Say \"hi\", then\",\"\"\r\n"
                                                 "0,\"10.0.0.3\",\"Three\",\"\"\r\n");
    EXPECT_TRUE(book.ReadListFile(file.string()));
    ASSERT_EQ(book.ComTotal(), 2);
    EXPECT_EQ(book.EthernetData(1)->Descript, "Three");
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("line 4"), std::string::npos) << prompts.Texts()[0];

    EXPECT_NE(clsRegistryDataEntry::RefusedTextMessage("Say \"hi\"", "10.0.0.1"), "");
    EXPECT_NE(clsRegistryDataEntry::RefusedTextMessage("Gate", "10.0.0.\"1"), "");
    EXPECT_EQ(clsRegistryDataEntry::RefusedTextMessage("Gate", "10.0.0.1"), "");

    // One that came in by the store is refused at export, and nothing is written.
    book.AddData(0, "Say \"hi\"", "10.0.0.4", "");
    const fs::path out = root / "out.lst";
    EXPECT_FALSE(book.WriteListFile(out.string()));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(prompts.Texts().back().find("entry 3"), std::string::npos) << prompts.Texts().back();
}

TEST_F(AddressBookTest, AnExportedListFileIsTheUsersAloneAndReadsBack) {
    clsRegistryDataEntry book = Loaded();
    book.AddData(0, "Gate", "127.0.0.9", "4782");
    book.AddData(1, "Depot", "5551234", "");
    const fs::path out = root / "book.lst";
    std::ofstream(out) << "old contents";
    fs::permissions(out, fs::perms::all);
    ASSERT_TRUE(book.WriteListFile(out.string()));
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes.starts_with("1000\r\n2\r\n0,\"127.0.0.9\",\"Gate\",\"")) << bytes;
    EXPECT_TRUE(bytes.ends_with("1,\"5551234\",\"Depot\",\"\"\r\n")) << bytes;

    const fs::path fresh = root / "fresh.lst";
    ASSERT_TRUE(book.WriteListFile(fresh.string()));
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    clsRegistryDataEntry back = Loaded();
    ASSERT_TRUE(back.ReadListFile(out.string()));
    ASSERT_EQ(back.ComTotal(), 2);
    EXPECT_EQ(back.EthernetData(0)->Password, "4782");
    EXPECT_EQ(back.EthernetData(1)->ComType, 1);
}

} // namespace
