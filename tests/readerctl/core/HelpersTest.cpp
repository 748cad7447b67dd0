// The control library's helper tables: paths, fixed names, the retail matcher, bits, text as
// UTF-16 bytes, the file system of a drive, the audio buffers freed by the driver's thread, and
// unit times as the general date text.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"

#include "platform/afx/ScriptedPrompts.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/SmallHelpers.h"
#include "readerctl/core/TextHelpers.h"
#include "readerctl/core/UnitTimeText.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace mor::readerctl;

namespace {

struct PathCase {
    const char* path;
    // 0 asks for the file name, 1 for the folder, 2 for the drive root with its backslash and 3
    // for the extension; 4 names no part and gives an empty text.
    int16_t part;
    const char* expected;
};

// A dot in the last piece is what makes it a file: C:\DATA\FOLDER has none, so it is a folder as a
// whole, and the dot of DATA.OLD does not count for the FILE below it. A path without a backslash
// gives nothing for the parts asked here, and an extension is cut to three characters, so jpeg
// gives jpe.
TEST(PathPart, TakesNameFolderDriveAndExtension) {
    const PathCase cases[] = {
        {"C:\\DATA\\CLIP.60D", 0, "CLIP.60D"},
        {"C:\\DATA\\CLIP.60D", 1, "C:\\DATA"},
        {"C:\\DATA\\CLIP.60D", 2, "C:\\"},
        {"C:\\DATA\\CLIP.60D", 3, "60D"},
        {"C:\\DATA\\FOLDER", 0, ""},
        {"C:\\DATA\\FOLDER", 1, "C:\\DATA\\FOLDER"},
        {"C:\\DATA\\FOLDER", 3, ""},
        {"C:\\DATA.OLD\\FILE", 0, ""},
        {"C:\\DATA.OLD\\FILE", 1, "C:\\DATA.OLD\\FILE"},
        {"CLIP.60D", 0, ""},
        {"CLIP.60D", 1, ""},
        {"CLIP.60D", 2, ""},
        {"C:\\X\\PIC.jpeg", 3, "jpe"},
        {"C:\\X\\PIC.jpeg", 4, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " part " + std::to_string(c.part));
        EXPECT_EQ(PathPart(c.path, c.part), c.expected);
    }
}

// A name ends at its zero byte or after 20 bytes; an array that ends first holds no whole name
// and gives no text.
TEST(FixedNameFromBytes, StopsAtZeroOrTwentyBytesAndRefusesAnArrayThatEndsFirst) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Index of the name's first byte. From 1, the bytes of "uni" leave only two to read and no
        // zero, so the name is refused.
        uint8_t start;
        std::optional<std::string> expected; // none: refused
    };
    const std::vector<uint8_t> long22(22, 'a');
    // The twentieth byte is also the array's last: the limit ends the name, so no byte after it is
    // needed. With nineteen bytes the same name would be refused.
    const std::vector<uint8_t> exactly20(20, 'b');
    const Case cases[] = {
        {"ends at the zero", {'a', 'b', 0, 'c', 'd'}, 0, "AB"},
        {"first byte zero", {0, 'a'}, 0, ""},
        {"twenty bytes at most", long22, 0, std::string(20, 'A')},
        {"twenty bytes up to the array's end", exactly20, 0, std::string(20, 'B')},
        {"the array ends inside the name", {'u', 'n', 'i'}, 1, std::nullopt},
        {"nineteen bytes from the start, no zero", std::vector<uint8_t>(19, 'c'), 0, std::nullopt},
        {"start past the array", {'a'}, 5, std::nullopt},
        {"start at the array's end", {'a'}, 1, std::nullopt},
        {"accented letters upper-cased", {'c', 'a', 'f', 0xE9, 0}, 0, "CAF\xC9"},
        {"s caron upper-cased", {0x9A, 0}, 0, "\x8A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mor::Result<std::string> name = FixedNameFromBytes(c.bytes, c.start);
        // This has to stop the test on a mismatch, since the lines below take the value or the
        // error according to the expectation.
        ASSERT_EQ(name.ok(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(name.value(), *c.expected);
        } else {
            EXPECT_NE(name.error().message.find("cut short"), std::string::npos)
                << name.error().message;
        }
    }
}

// The fixture's folder "c" stands for drive C:, and names are found there whatever their case.
TEST_F(DriveRootTest, ExpandPathGivesTheSpellingOnDisk) {
    std::filesystem::create_directories(root / "c" / "Data" / "Long Folder");
    WriteBytes(root.path() / "c" / "Data" / "Long Folder" / "Clip.60d", "x");
    EXPECT_EQ(ExpandPath("C:\\DATA\\LONG FOLDER\\CLIP.60D"), "C:\\Data\\Long Folder\\Clip.60d");
    // The drive letter keeps the case it was given in and the closing backslash stays; only the
    // names between them take the spelling on disk.
    EXPECT_EQ(ExpandPath("c:\\data\\long folder\\"), "c:\\Data\\Long Folder\\");
    // One missing piece leaves the whole path as given: DATA is not turned into Data although that
    // folder exists.
    EXPECT_EQ(ExpandPath("C:\\DATA\\MISSING.DAT"), "C:\\DATA\\MISSING.DAT");
    EXPECT_EQ(ExpandPath(""), "");
}

// With a line feed in the text, the piece after the first one is given, up to the next line feed
// or the end; a text without any comes back whole.
TEST(TextHelpers, FirstLineAndSystemName) {
    EXPECT_EQ(FirstLineOf("A\nB\nC"), "B");
    EXPECT_EQ(FirstLineOf("plain"), "plain");
    EXPECT_EQ(FirstLineOf(""), "");
    EXPECT_EQ(FirstLineOf("A\nB"), "B");
    EXPECT_EQ(OsVersionName(), "Windows 2000");
    EXPECT_EQ(OsVersionNameOf(2, 5, 1), "Windows 2000");
    // An unknown pair of version numbers under 1 or 2 gives an empty text, while a first number of
    // 3 gives "Failed".
    EXPECT_EQ(OsVersionNameOf(2, 6, 0), "");
    EXPECT_EQ(OsVersionNameOf(1, 4, 90), "");
    EXPECT_EQ(OsVersionNameOf(1, 4, 10), "Windows 98");
    EXPECT_EQ(OsVersionNameOf(3, 0, 0), "Failed");
}

class RetailMatcherTest : public ::testing::Test {
protected:
    void SetUp() override { mor::afx::test::EnsureQtApp(); }
    // Declared before the matcher, which is built from it. The matcher sees later changes to this
    // object, so the tests can alter rows between two calls of Match.
    SearchParameters search;
    RetailMatcher matcher{search};
    // Fills one row and puts it in use; a second call for the same row replaces it completely, the
    // added text included.
    void Condition(int row, std::string left, std::string op, std::string right,
                   std::string add = "") {
        search.Conditions[row] = {std::move(left), std::move(op), std::move(right), std::move(add),
                                  true};
    }
};

TEST_F(RetailMatcherTest, RowsOfTheSearch) {
    struct Case {
        const char* name;
        const char* line;
        // 1 is a match and 0 is none; an empty value would stand for a line that could not be
        // judged, which no case here expects.
        std::optional<int> expected;
    };
    // The number after the key is compared with the limit: "TOTAL 1,500.00" reads as 1500, which
    // is at least 100. The key may be in any case but needs a blank before the digits.
    Condition(0, "TOTAL", ">=", "100");
    const Case cases[] = {
        {"number after the key matches", "TOTAL 150.00", 1},
        {"smaller number does not", "TOTAL 99.99", 0},
        {"no blank before the digits", "TOTAL150.00", 0},
        {"key in another case", "total 150.00", 1},
        {"grouped thousands read with fixed rules", "TOTAL 1,500.00", 1},
        {"no key", "SUM 500", 0},
        {"no digits after the key", "TOTAL due", 0},
    };
    mor::afx::ScriptedPrompts prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matcher.Match(c.line), c.expected);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(RetailMatcherTest, StringsAnchorsAndAddedText) {
    mor::afx::ScriptedPrompts prompts;
    search.SearchStrings[3] = {"VOID", true};
    EXPECT_EQ(matcher.Match("Void Sale"), 1);
    EXPECT_EQ(matcher.Match("Sale"), 0);
    // An empty string in use matches any line that has text, but not the empty line.
    search.SearchStrings[3] = {"", true};
    EXPECT_EQ(matcher.Match("anything"), 1);
    EXPECT_EQ(matcher.Match(""), 0);
    // Switched off, as it would match each line below and hide what the conditions decide.
    search.SearchStrings[3].Active = false;

    // A star in place of the key takes the last number of the line, wherever it stands; the dollar
    // sign before it does no harm, so $150.00 equals 150.
    Condition(1, "*", "=", "150");
    EXPECT_EQ(matcher.Match("TOTAL $150.00"), 1);
    EXPECT_EQ(matcher.Match("150 TOTAL $12.00"), 0); // the last number counts
    // The fourth text must be in the line as well, in any case. 12 is within the limit of 20 both
    // times, so only "Cash" makes the difference.
    Condition(1, "TOTAL", "<=", "20", "CASH");
    EXPECT_EQ(matcher.Match("TOTAL 12.00 paid in Cash"), 1);
    EXPECT_EQ(matcher.Match("TOTAL 12.00 card"), 0);
    // This operator matches nothing here, although 12 differs from 20, and it raises no message
    // either.
    Condition(1, "TOTAL", "<>", "20");
    EXPECT_EQ(matcher.Match("TOTAL 12.00"), 0);
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(RetailMatcherTest, ManyBadLinesReportOnce) {
    mor::afx::ScriptedPrompts prompts;
    Condition(0, "TOTAL", ">=", "100");
    // Starts a new run of error reporting; without this call before the second search below, its
    // error would add no second message.
    matcher.BeginSearch();
    for (int i = 0; i < 5; ++i) {
        // Text with a digit in it after the key is an error, whereas "TOTAL due", which has no
        // digit, is simply no match.
        EXPECT_EQ(matcher.Match("TOTAL ABC5"), std::nullopt);
    }
    // Each of the five lines is counted, but only the first one shows a message.
    EXPECT_EQ(matcher.Errors(), 5);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, "Dosearch errType mismatch");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
    // A limit that is no number is an error too; a new search reports again.
    Condition(0, "TOTAL", ">=", "lots");
    matcher.BeginSearch();
    EXPECT_EQ(matcher.Match("TOTAL 5"), std::nullopt);
    EXPECT_EQ(prompts.Messages().size(), 2u);
}

TEST(Bits, GetAndSetOneBit) {
    // 0xA5 is 1010 0101 in binary, with bit 0 the lowest, so bits 0, 2, 5 and 7 are set.
    EXPECT_EQ(GetBit(0xA5, 0), 1);
    EXPECT_EQ(GetBit(0xA5, 1), 0);
    EXPECT_EQ(GetBit(0xA5, 7), 1);
    struct Case {
        uint8_t bit;
        uint8_t on;
        uint8_t expected;
    };
    // Setting bit 1 adds 2 and gives 0xA7; clearing bit 7 takes 0x80 away and leaves 0x25. Setting
    // a bit already set changes nothing, nor does bit 9, which a byte does not have.
    for (const Case& c : {Case{1, 1, 0xA7}, Case{0, 1, 0xA5}, Case{7, 0, 0x25}, Case{9, 1, 0xA5},
                          Case{2, 0, 0xA1}}) {
        SCOPED_TRACE(static_cast<int>(c.bit));
        uint8_t value = 0xA5;
        SetBit(value, c.bit, c.on);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(HasDefaultPrinter, WarnsWhenThereIsNone) {
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    EXPECT_TRUE(HasDefaultPrinter([] { return std::optional<std::string>("Laser"); }));
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_FALSE(HasDefaultPrinter([] { return std::optional<std::string>(); }));
    // A missing query function counts as no printer and warns too, which makes the second of the
    // two messages.
    EXPECT_FALSE(HasDefaultPrinter(nullptr));
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].caption, "Printer Error");
    EXPECT_EQ(prompts.Messages()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The sentence has 29 characters and the carriage return is the thirtieth; the text after it
    // is not compared.
    EXPECT_EQ(prompts.Messages()[0].text.substr(0, 30), "No default printer installed.\r");
}

TEST(StringToBytes, Utf16OfWindows1252) {
    // Each character becomes two bytes, the low one first. 0x80 is U+20AC in Windows-1252, hence
    // 0xAC, 0x20 in the next check.
    EXPECT_EQ(StringToBytes("AB"), (std::vector<uint8_t>{0x41, 0x00, 0x42, 0x00}));
    EXPECT_EQ(StringToBytes("\x80"), (std::vector<uint8_t>{0xAC, 0x20})); // the euro sign
    EXPECT_EQ(StringToBytes("\xE9"), (std::vector<uint8_t>{0xE9, 0x00}));
    // The literal is split because a hex escape takes all the hex digits that follow: "\x80A"
    // would be read as one number.
    EXPECT_EQ(BytesToString(std::vector<uint8_t>{0xAC, 0x20, 0x41, 0x00}), "\x80"
                                                                           "A");
    EXPECT_EQ(BytesToString(std::vector<uint8_t>{0x3A, 0x26}), "?"); // no single-byte form
    // An odd byte at the end is half a character and is dropped.
    EXPECT_EQ(BytesToString(std::vector<uint8_t>{0x41, 0x00, 0x42}), "A");
    // Each byte value but zero must survive the way there and back, even the few to which
    // Windows-1252 assigns no character.
    std::string all;
    for (int c = 1; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(BytesToString(StringToBytes(all)), all);
}

TEST(FileSystemOf, ComesFromTheMountTable) {
    ScopedTempDir root;
    std::filesystem::create_directories(root / "c");
    std::filesystem::create_directories(root / "e");
    std::filesystem::create_directories(root / "f");
    std::filesystem::create_directories(root / "g");
    // The mount points must be spelled as real paths, since the temporary folder may itself be
    // reached through a link.
    std::string base = std::filesystem::weakly_canonical(root.path()).string();
    const std::string table = "proc /proc proc rw 0 0\n"
                              "/dev/sda1 / ext4 rw 0 0\n"
                              "/dev/sdb1 " +
                              base +
                              "/e vfat rw 0 0\n"
                              "/dev/sdc1 " +
                              base +
                              "/f msdos rw 0 0\n"
                              "/dev/sdd1 " +
                              base +
                              "/g ntfs3 rw 0 0\n"
                              "garbage\n";
    struct Case {
        const char* letter;
        const char* expected;
    };
    // Folder c has no mount of its own and falls to the root's ext4, which is told as NTFS. The
    // letter may be in either case; q has no folder and the empty letter names none, so both give
    // FAT.
    for (const Case& c : {Case{"c", "NTFS"}, Case{"E", "FAT32"}, Case{"f", "FAT"},
                          Case{"g", "NTFS"}, Case{"q", "FAT"}, Case{"", "FAT"}}) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(FileSystemOf(c.letter, table, root.path()), c.expected);
    }
    EXPECT_EQ(FileSystemOf("c", "", root.path()), "FAT"); // no volume found
}

TEST(SharedTables, ResetsClearWhatTheyOwn) {
    SharedTables& t = Tables();
    // Holds only while the other tests on this thread leave the value alone, which is why the last
    // line puts -1 back.
    EXPECT_EQ(t.SelectedCamera, -1);
    t.CameraTable[3].ContrastLevel = 4;
    t.CameraTable[3].AdjustFlags = kAdjustContrast;
    ResetCameraTable();
    EXPECT_EQ(t.CameraTable[3].ContrastLevel, 0);
    EXPECT_EQ(t.CameraTable[3].AdjustFlags, 0);
    // This field goes back to -1 and not to zero like the two above.
    EXPECT_EQ(t.CameraTable[3].reservedAfterZoom, -1);
    t.SearchResultTable[5] = {-1, 10, 20, 1, 0, 7, 3, 1, "VOID"};
    t.ResultCount = 6;
    t.NoMoreResults = -1;
    ResetSearchResults();
    EXPECT_EQ(t.SearchResultTable[5].InUse, 0);
    EXPECT_EQ(t.SearchResultTable[5].Text, "VOID"); // only freed
    EXPECT_EQ(t.ResultCount, 0);
    EXPECT_EQ(t.NoMoreResults, 0);
    t.ConnectionRecord.SerialNo = "123";
    t.ConnectionRecord.PAL = -1;
    ResetConnectionRecord();
    EXPECT_EQ(t.ConnectionRecord.SerialNo, "");
    EXPECT_EQ(t.ConnectionRecord.PAL, 0);
    // Another thread has tables of its own.
    t.SelectedCamera = 7;
    // Starts at a value the other thread cannot be expected to give, so the -1 below must have
    // come from that thread's own tables.
    int other = 0;
    std::thread([&] { other = Tables().SelectedCamera; }).join();
    EXPECT_EQ(other, -1);
    t.SelectedCamera = -1;
}

TEST(WaveOutDone, FreesOnlyTheNamedEntryOfDoneMessages) {
    auto table = std::make_unique<AudioBufferTable>();
    auto instance = reinterpret_cast<uintptr_t>(table.get());
    // Both flags start opposite to what freeing writes (-1 and 0), so a changed entry shows in
    // either.
    for (AudioBuffer& b : *table) {
        b.freeFlag = 0;
        b.secondFlag = 1;
    }
    struct Case {
        const char* name;
        uint32_t message;
        uintptr_t entry;
        int freed; // -1 none
    };
    const Case cases[] = {
        {"done message frees its entry", kWaveOutDone, 7, 7},
        {"other message changes nothing", 955, 8, -1},
        {"entry 40 is outside the table", kWaveOutDone, 40, -1},
        {"huge entry number", kWaveOutDone, ~uintptr_t{0}, -1},
        {"last entry", kWaveOutDone, 39, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver hands back only this header, and its last field tells which entry of the
        // table was played. The largest number must be refused before it is narrowed, as it would
        // turn into index -1.
        WaveHeader header{nullptr, 0, c.entry};
        EXPECT_EQ(WaveOutDone(1, c.message, instance, reinterpret_cast<uintptr_t>(&header), 0), 0);
        // The whole table is looked at, to show that no neighbour of the named entry was touched.
        for (int i = 0; i < kAudioBufferCount; ++i) {
            bool freedHere = i == c.freed;
            EXPECT_EQ((*table)[i].freeFlag.load(), freedHere ? -1 : 0) << i;
            EXPECT_EQ((*table)[i].secondFlag.load(), freedHere ? 0 : 1) << i;
            if (freedHere) {
                (*table)[i].freeFlag = 0;
                (*table)[i].secondFlag = 1;
            }
        }
    }
}

TEST(UnitTimeText, GeneralDateOfUnitTimes) {
    struct Case {
        // Seconds since midnight of 1 January 1960. 1,357,000,000 is 15,706 whole days, which
        // reach 1 January 2003, and 1,600 seconds, which are 26 minutes and 40 seconds; hour 0 is
        // written as 12 AM.
        int64_t time;
        const char* text;
    } cases[] = {
        {0, "1/1/1960"}, // midnight: the date alone
        {86'399, "1/1/1960 11:59:59 PM"},
        {12 * 3'600, "1/1/1960 12:00:00 PM"},
        {3'600 + 5 * 60 + 9, "1/1/1960 1:05:09 AM"},
        {1'267'401'600, "2/29/2000"}, // a leap day
        {1'357'000'000, "1/1/2003 12:26:40 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeneralDateText(c.time), c.text) << c.time;
    }
}

} // namespace
