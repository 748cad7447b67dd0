// The reader against real files in a temporary folder: line pieces, line ends, offsets and the
// shown fields.

#include "logsorter/CLogReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace mor::logsorter;

namespace {

class LogReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            std::filesystem::temp_directory_path() /
            ("mor-logsorter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path Write(const std::string& bytes) {
        const auto file = m_folder / "logfile.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // The shown fields of every listed row.
    static std::vector<LineFields> Rows(CLogReader& reader) {
        std::vector<LineFields> rows(reader.LineCount());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            EXPECT_TRUE(reader.GetLineFields(row, rows[row]));
        }
        return rows;
    }

    std::filesystem::path m_folder;
};

struct SplitCase {
    const char* text;
    LineFields fields;
};

TEST(SplitFieldsTest, SplitsBehindTheStampWhateverTheLineNumber) {
    const SplitCase cases[] = {
        {"0, Aug 07 14:03:22 Alarm 12 Acknowledged\n",
         {"0, Aug 07 14:03:22", "Alarm 12 Acknowledged", "", ""}},
        {"0, Aug 07 14:03:22 Alarm 3", {"0, Aug 07 14:03:22", "Alarm 3", "", ""}},
        // An activity line: the blanks and the tab that end its stamp go with the stamp, so the
        // event stands in the Event column and the name behind it.
        {"3, 08/07/00  14:03:22   \tLog In\tguard2\n",
         {"3, 08/07/00  14:03:22", "Log In", "guard2", ""}},
        {"0, 08/07/00  14:03:22   \tLog In\tguard2",
         {"0, 08/07/00  14:03:22", "Log In", "guard2", ""}},
        {"0, 08/07/00  14:03:22   \tALARM 1 Acknowl.\tLobby door\tby oper\n",
         {"0, 08/07/00  14:03:22", "ALARM 1 Acknowl.", "Lobby door", "by oper"}},
        // A long file's line numbers do not move the split.
        {"12345, 08/07/00  14:03:22   \tLog In\tguard2\n",
         {"12345, 08/07/00  14:03:22", "Log In", "guard2", ""}},
        {"9999, 08/07/00  14:03:22   \tLog In\tguard2\n",
         {"9999, 08/07/00  14:03:22", "Log In", "guard2", ""}},
        {"10000000, Aug 07 14:03:22 Alarm 3\n", {"10000000, Aug 07 14:03:22", "Alarm 3", "", ""}},
        // No divider behind the stamp: the whole text less its line feed is field 0.
        {"0, short\n", {"0, short", "", "", ""}},
        {"", {"", "", "", ""}},
        // Tabs in the last field become blanks.
        {"3, 08/07/00  14:03:22   \tLog In\ta\tb\tc\r\n",
         {"3, 08/07/00  14:03:22", "Log In", "a", "b c "}},
    };
    const CLogReader reader;
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        LineFields fields{"old", "old", "old", "old"};
        reader.SplitFields(c.text, fields);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(SplitFieldsTest, ProfileDividers) {
    EXPECT_EQ(DividerFromProfile("Tab"), "\t");
    EXPECT_EQ(DividerFromProfile("Space"), " ");
    EXPECT_EQ(DividerFromProfile("tab"), "tab");
    EXPECT_EQ(DividerFromProfile(";"), ";");
    // "tab" in lower case is a three-letter divider; the first one matches by its first letter.
    const CLogReader reader({" ", "tab", "\t"});
    LineFields fields;
    reader.SplitFields("0, Aug 07 14:03:22 onetabtwo\tthree", fields);
    EXPECT_EQ(fields, (LineFields{"0, Aug 07 14:03:22", "oneta", "two", "three"}));
}

TEST_F(LogReaderTest, DividersFromTheProfile) {
    mor::win::RegistryStore store(m_folder / "registry.txt");
    const std::string key = "Morvest - Log File Sorter\\Morvest Log File Sorter";
    EXPECT_EQ(DividersFromProfile(store, key), DefaultDividers());
    ASSERT_TRUE(store.WriteString(key, "Dividers", "0", "Tab").ok());
    ASSERT_TRUE(store.WriteString(key, "Dividers", "2", "Space").ok());
    EXPECT_EQ(DividersFromProfile(store, key), (Dividers{"\t", "\t", " "}));
    ASSERT_TRUE(store.WriteString(key, "Dividers", "1", ";").ok());
    EXPECT_EQ(DividersFromProfile(store, key), (Dividers{"\t", ";", " "}));
}

TEST_F(LogReaderTest, LongLinesArriveInPiecesOf510) {
    const std::string exact(510, 'e');
    const auto file = Write(std::string(1200, 'x') + "\n" + exact + "\nlast");
    CLogReader reader;
    ASSERT_TRUE(reader.Open(file).ok());
    reader.LoadLines();
    const auto rows = Rows(reader);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "0, " + std::string(510, 'x'));
    EXPECT_EQ(rows[1][0], "1, " + std::string(510, 'x'));
    EXPECT_EQ(rows[2][0], "2, " + std::string(180, 'x'));
    EXPECT_EQ(rows[3][0], "3, " + exact);
    // The exact line's line end is a row of its own.
    EXPECT_EQ(rows[4][0], "4, ");
    // The last line without a line end keeps its last character.
    EXPECT_EQ(rows[5][0], "5, last");
    const std::vector<std::uint64_t> offsets{0, 510, 1020, 1201, 1711, 1712};
    EXPECT_EQ(reader.LinePositions(), offsets);
}

TEST_F(LogReaderTest, CarriageReturnLineFeedIsOneLineFeed) {
    // 509 characters, then CR LF: the pair counts as one, so the line is one piece of 510.
    const auto file = Write(std::string(509, 'a') + "\r\nb\r\nlone\rcr\n");
    CLogReader reader;
    ASSERT_TRUE(reader.Open(file).ok());
    char line[512];
    ASSERT_TRUE(reader.ReadLine(line, 511, false));
    EXPECT_EQ(std::string(line), std::string(509, 'a') + "\n");
    ASSERT_TRUE(reader.ReadLine(line, 511, false));
    EXPECT_EQ(std::string(line), "b\n");
    ASSERT_TRUE(reader.ReadLine(line, 511, true));
    EXPECT_EQ(std::string(line), "lone cr ");
    EXPECT_FALSE(reader.ReadLine(line, 511, false));
}

TEST_F(LogReaderTest, EmptyLineIsNotListed) {
    const auto file = Write(std::string("one\n") + std::string(1, '\0') + "gone\ntwo\n\n");
    CLogReader reader;
    ASSERT_TRUE(reader.Open(file).ok());
    reader.LoadLines();
    const auto rows = Rows(reader);
    ASSERT_EQ(rows.size(), 3u);
    // Each row shows its line's number in the file: the line left out still counts.
    EXPECT_EQ(rows[0][0], "0, one");
    EXPECT_EQ(rows[1][0], "2, two");
    EXPECT_EQ(rows[2][0], "3, ");
}

TEST_F(LogReaderTest, AppendedLinesShowAfterAWholePassAndShortenedOnesNoMore) {
    const auto file = Write("first line\nsecond line\n");
    CLogReader reader;
    ASSERT_TRUE(reader.Open(file).ok());
    reader.LoadLines();
    ASSERT_EQ(reader.LineCount(), 2u);
    std::ofstream(file, std::ios::binary | std::ios::app) << "third line\n";
    reader.Reset();
    reader.LoadLines();
    const auto rows = Rows(reader);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][0], "2, third line");

    std::filesystem::resize_file(file, 5);
    LineFields fields{"a", "b", "c", "d"};
    EXPECT_FALSE(reader.GetLineFields(1, fields));
    EXPECT_FALSE(reader.GetLineFields(7, fields));
    EXPECT_EQ(fields, (LineFields{"a", "b", "c", "d"}));
    ASSERT_TRUE(reader.GetLineFields(0, fields));
    EXPECT_EQ(fields[0], "0, first");
}

TEST_F(LogReaderTest, MissingFileIsAnError) {
    CLogReader reader;
    const auto opened = reader.Open(m_folder / "none.txt");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().message.find("none.txt"), std::string::npos);
    reader.LoadLines();
    EXPECT_EQ(reader.LineCount(), 0u);
}

TEST_F(LogReaderTest, OffsetsPastFourGibibytes) {
    // A sparse file: the lines lie behind 4 GiB of zero bytes, which read as empty lines.
    const auto file = m_folder / "large.txt";
    constexpr std::uint64_t far = (std::uint64_t(1) << 32) + 100;
    {
        std::ofstream out(file, std::ios::binary);
        out << "head\n";
    }
    std::error_code error;
    std::filesystem::resize_file(file, far, error);
    if (error) {
        GTEST_SKIP() << "no sparse file here: " << error.message();
    }
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "\nfar away\n";
    }
    CLogReader reader;
    ASSERT_TRUE(reader.Open(file).ok());
    // Only the two text lines are listed; the zero run between is skipped piece by piece, so
    // read the rows directly from their offsets instead of a whole pass.
    reader.m_arrLinePos = {0, far + 1};
    LineFields fields;
    ASSERT_TRUE(reader.GetLineFields(1, fields));
    EXPECT_EQ(fields[0], "1, far away");
    ASSERT_TRUE(reader.GetLineFields(0, fields));
    EXPECT_EQ(fields[0], "0, head");
}

} // namespace

// A pass that passes lines over unread, where the filter allows, lists what a pass reading every
// line lists: the reference pass reads every line because its range covers the whole file.
struct SkipCase {
    const char* name;
    std::uint32_t flags;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    bool caseSensitive;
    bool anyWord;
};

TEST_F(LogReaderTest, PassingLinesOverListsWhatReadingEveryLineLists) {
    // Lines across read boundaries, long lines whose word lies in a later piece, zeros before
    // and after the word, CR LF pairs, a piece of exactly 510 and a last line without its end.
    std::string bytes;
    unsigned seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const char* const words[] = {"Alarm", "alarm", "ALARM", "Access", "Memo", "door", "Alar"};
    for (int i = 0; i < 30000; ++i) {
        std::string line = "Aug 07 14:03:22 ";
        line += std::string(next() % 40, static_cast<char>('a' + next() % 26));
        if (next() % 3 == 0) {
            line += words[next() % 7];
        }
        switch (next() % 50) {
        case 0:
            line += std::string(600 + next() % 500, 'x') + "Alarm";
            break;
        case 1:
            line.insert(5, 1, '\0');
            break;
        case 2:
            line += std::string(1, '\0') + "Alarm";
            break;
        case 3:
            line = std::string(510, 'e');
            break;
        default:
            break;
        }
        bytes += line + (next() % 2 == 0 ? "\r\n" : "\n");
    }
    bytes += "last Alarm door";
    const auto file = Write(bytes);

    const SkipCase cases[] = {
        {"one word", FF_INCLUDE, {"Alarm"}, {}, true, false},
        {"one word, any case", FF_INCLUDE, {"alarm"}, {}, false, false},
        {"two words, either", FF_INCLUDE, {"door", "Memo"}, {}, true, true},
        {"two words, both", FF_INCLUDE, {"Alarm", "xx"}, {}, false, false},
        {"word and excluded word", FF_INCLUDE | FF_EXCLUDE, {"Alarm"}, {"x"}, true, false},
        {"a category", FF_ACCESS, {}, {}, false, false},
        {"a category and a word", FF_ALARM | FF_INCLUDE, {"door"}, {}, false, true},
        {"a word never there", FF_INCLUDE, {"Zebra"}, {}, true, false},
    };
    for (const SkipCase& each : cases) {
        SCOPED_TRACE(each.name);
        const auto pass = [&](bool everyLine) {
            CLogReader reader;
            EXPECT_TRUE(reader.Open(file).ok());
            reader.m_nFilterFlags = each.flags | (everyLine ? std::uint32_t(FF_RANGE) : 0u);
            reader.m_nFrom = 0;
            reader.m_nTo = 1 << 30;
            reader.m_bCaseSensitive = each.caseSensitive;
            reader.m_bOr = each.anyWord;
            reader.m_nIncludeCount = each.include.size();
            std::copy(each.include.begin(), each.include.end(), reader.m_strInclude.begin());
            reader.m_nExcludeCount = each.exclude.size();
            std::copy(each.exclude.begin(), each.exclude.end(), reader.m_strExclude.begin());
            reader.LoadLines();
            return reader.LinePositions();
        };
        const std::vector<std::uint64_t> everyLine = pass(true);
        EXPECT_EQ(pass(false), everyLine);
        if (std::string(each.name) != "a word never there") {
            EXPECT_GT(everyLine.size(), 100u);
        }
    }
}
