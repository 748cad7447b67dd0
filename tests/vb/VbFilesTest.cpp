// Text lines, random-access records and application settings against real files.

#include "platform/vb/VbRandomFile.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VbTextFile.h"
#include "platform/win/RegistryStore.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

using namespace mor::vb;

namespace {

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// A carriage return ends a line, and a line feed directly after it belongs to that end. In
// "A\r\n\rB" the first return ends "A" and takes the line feed with it, the second return ends an
// empty line, and "B" is left as a last line without an end.
TEST(VbTextFile, LinesEndAtCarriageReturns) {
    const LinesCase cases[] = {
        {"crlf lines", "A=1\r\nB=2\r\n", {"A=1", "B=2"}},
        {"cr only lines", "A=1\rB=2\r", {"A=1", "B=2"}},
        {"lone line feed stays in the line", "A=1\nB=2\r\n", {"A=1\nB=2"}},
        {"last line without an end", "A=1\r\nB=2", {"A=1", "B=2"}},
        {"empty lines count", "\r\n\r\nX", {"", "", "X"}},
        {"empty text has no lines", "", {}},
        {"cr then lf then cr", "A\r\n\rB", {"A", "", "B"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST(VbTextFile, MissingFileIsFileNotFound) {
    ScopedTempDir dir;
    EXPECT_EQ(ReadLines(dir / "none.dat").error, vbErrFileNotFound);
    // The file ends in a bare carriage return, which closes the line "K=V" and must not add an
    // empty one after it.
    WriteBytes(dir / "a.dat", "K=V\r");
    auto lines = ReadLines(dir / "a.dat");
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(lines.value, std::vector<std::string>{"K=V"});
}

TEST(VbRandomFile, RecordsReadBackAndOthersStay) {
    ScopedTempDir dir;
    // Every record is 8 bytes long. Making the object creates no file, which is why the first read
    // still answers file not found.
    VbRandomFile file(dir / "r.dat", 8);
    EXPECT_EQ(file.ReadRecord(1).error, vbErrFileNotFound);
    // Writing creates the file. Record 2 goes first on purpose, so that the file has to grow over
    // a record nobody wrote.
    ASSERT_EQ(file.WriteRecord(2, "second"), vbErrNone);
    // Record 1 was never written: zeros, as the file grew past it.
    EXPECT_EQ(file.ReadRecord(1).value, std::string(8, '\0'));
    // "second" has 6 bytes, so two zeros fill the record. The length 8 is passed to the string
    // because a plain literal would stop at the first zero.
    EXPECT_EQ(file.ReadRecord(2).value, std::string("second\0\0", 8));
    // Record 1 is written after record 2, so a write that truncated the file or ran over its own 8
    // bytes would show in the next read.
    ASSERT_EQ(file.WriteRecord(1, "first"), vbErrNone);
    EXPECT_EQ(file.ReadRecord(2).value, std::string("second\0\0", 8));
    // Past the end reads zeros; a record too long is refused and changes nothing.
    EXPECT_EQ(file.ReadRecord(7).value, std::string(8, '\0'));
    EXPECT_EQ(file.WriteRecord(1, "much too long"), vbErrBadRecordLength);
    EXPECT_EQ(file.ReadRecord(1).value, std::string("first\0\0\0", 8));
    // Records count from 1. Number 0 is a wrong call whatever the file holds, unlike record 7
    // above, which is merely past the end.
    EXPECT_EQ(file.ReadRecord(0).error, vbErrInvalidCall);
    // The folder does not exist. Making the object does not report that; the first write does,
    // with path not found instead of file not found.
    VbRandomFile nowhere(dir / "missing" / "r.dat", 8);
    EXPECT_EQ(nowhere.WriteRecord(1, "x"), vbErrPathNotFound);
}

TEST(VbRandomFile, CountedStringsAreCheckedAgainstTheRecord) {
    // count 2 "ab", count 0, count 1 "c"
    const std::string record("\x02\x00"
                             "ab"
                             "\x00\x00"
                             "\x01\x00"
                             "c",
                             9);
    // Each string is a two-byte count, low byte first, followed by that many bytes: 2+2, 2+0 and
    // 2+1 make the 9 bytes. The literal above is written in pieces because "a", "b" and "c" are
    // hex digits and would otherwise be read as part of the escape before them.
    auto three = ReadCountedStrings(record, 3);
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(three.value, (std::vector<std::string>{"ab", "", "c"}));
    // count 0x0200 but only 3 bytes follow
    EXPECT_EQ(ReadCountedStrings(std::string("\x00\x02"
                                             "abc",
                                             5),
                                 1)
                  .error,
              vbErrBadRecordLength);
    // a fourth count would start past the end
    EXPECT_EQ(ReadCountedStrings(record, 4).error, vbErrBadRecordLength);

    // Writing is the inverse of reading. The three strings fill 9 bytes exactly, and with a size
    // of 8 the write must fail rather than cut the last string.
    auto image = WriteCountedStrings({"ab", "", "c"}, 9);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.value, record);
    EXPECT_EQ(WriteCountedStrings({"ab", "", "c"}, 8).error, vbErrBadRecordLength);
}

TEST(VbSettings, ApplicationValuesLiveInTheRegistryStore) {
    ScopedTempDir dir;
    // The store's path is shared by the whole process. It is pointed into the temporary folder
    // before the first setting is touched, so that the test starts from an empty store and leaves
    // the default one alone.
    mor::win::RegistryStore::SetInstancePath(dir / "registry.txt");
    // Nothing is saved yet, so the last argument comes back as the default.
    EXPECT_EQ(GetSetting("Vidmora", "RQConfig", "AutoRecord", "1"), "1");
    ASSERT_TRUE(SaveSetting("Vidmora", "RQConfig", "AutoRecord", "0"));
    // Names compare without regard to case, as on Windows.
    EXPECT_EQ(GetSetting("VIDMORA", "rqconfig", "autorecord", "1"), "0");
    EXPECT_EQ(GetSetting("Other", "RQConfig", "AutoRecord", "x"), "x");
    // Later tests in the same process must not inherit a path inside a folder that goes away with
    // this test.
    mor::win::RegistryStore::SetInstancePath(mor::win::RegistryStore::DefaultStorePath());
}

// Three nested sections, one with a similar name, and the same section under another application
// show how far a deletion may reach: down from the named section, but not up, sideways or into
// other applications.
TEST(VbSettings, DeleteSettingTakesASectionAndAllBelowIt) {
    ScopedTempDir dir;
    mor::win::RegistryStore::SetInstancePath(dir / "registry.txt");
    ASSERT_TRUE(SaveSetting("Vidmora", "Search", "StrInfo", "2"));
    ASSERT_TRUE(SaveSetting("Vidmora", "Search\\str", "Sel", "1"));
    ASSERT_TRUE(SaveSetting("Vidmora", "Search\\str\\str0", "text", "VOID"));
    ASSERT_TRUE(SaveSetting("Vidmora", "SearchList", "Kept", "1")); // only a longer name
    ASSERT_TRUE(SaveSetting("Vidmora", "RQConfig", "Kept", "1"));
    ASSERT_TRUE(SaveSetting("Other", "Search\\str", "Sel", "1")); // another application

    // A section of another case, and its sections below it.
    ASSERT_TRUE(DeleteSetting("vidmora", "SEARCH\\Str"));
    EXPECT_EQ(GetSetting("Vidmora", "Search\\str", "Sel", "x"), "x");
    EXPECT_EQ(GetSetting("Vidmora", "Search\\str\\str0", "text", "x"), "x");
    // The parent section keeps its own value when a section below it is deleted.
    EXPECT_EQ(GetSetting("Vidmora", "Search", "StrInfo", "x"), "2");
    EXPECT_EQ(GetSetting("Other", "Search\\str", "Sel", "x"), "1");

    // One value; then the whole "Search", which a longer name does not continue.
    ASSERT_TRUE(SaveSetting("Vidmora", "Search", "CondInfo", "0"));
    // With a third argument only that value goes; the section and its other value CondInfo stay.
    ASSERT_TRUE(DeleteSetting("Vidmora", "Search", "StrInfo"));
    EXPECT_EQ(GetSetting("Vidmora", "Search", "StrInfo", "x"), "x");
    EXPECT_EQ(GetSetting("Vidmora", "Search", "CondInfo", "x"), "0");
    ASSERT_TRUE(DeleteSetting("Vidmora", "Search"));
    EXPECT_EQ(GetSetting("Vidmora", "Search", "CondInfo", "x"), "x");
    // A comparison by bare prefix would have taken "SearchList" along with "Search"; only a path
    // separator continues a section's name.
    EXPECT_EQ(GetSetting("Vidmora", "SearchList", "Kept", "x"), "1");
    EXPECT_EQ(GetSetting("Vidmora", "RQConfig", "Kept", "x"), "1");
    // Deleting what is not there is no failure.
    EXPECT_TRUE(DeleteSetting("Vidmora", "Search"));
    mor::win::RegistryStore::SetInstancePath(mor::win::RegistryStore::DefaultStorePath());
}

} // namespace
