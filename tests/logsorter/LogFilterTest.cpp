// The filter operations: the five-word parse, the word and category matrix, line ranges and the
// span that follows a user's login, over the whole file and over the listed rows.

#include "logsorter/LogFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace mor::logsorter;

namespace {

// Tests how filter settings become a choice of log lines. ParseFiveWordFilter splits the typed
// text into include and exclude words, SetupWordFilter and SetupRangeFilter store the settings in
// a CLogReader, and the reader then applies them. The first tests ask the reader about single
// strings. The later ones write a log file and run a pass, either LoadLines over the file or
// FilterList over the rows already listed, and compare the rows that remain.
struct ParseCase {
    const char* text;
    bool parsed;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
};

TEST(FiveWordFilterTest, ParsesBracesThenParentheses) {
    // Both kinds of group share five places and braces take theirs first: with {x} present, (a) to
    // (d) are kept and (e) is dropped, while without braces (a) to (e) fit and (f) is dropped. The
    // two searches do not see each other's marks, so "( {x) }" gives the include word " {x" and
    // the exclude word "x) ".
    const ParseCase cases[] = {
        {"(Programming Mode)(Camera)(Note)(Police){Station Active}",
         true,
         {"Programming Mode", "Camera", "Note", "Police"},
         {"Station Active"}},
        {"(a)(b)(c)(d)(e){x}", true, {"a", "b", "c", "d"}, {"x"}},
        {"(a)(b)(c)(d)(e)(f)", true, {"a", "b", "c", "d", "e"}, {}},
        {"()", true, {""}, {}},
        {"{}", true, {}, {""}},
        {"( {x) }", true, {" {x"}, {"x) "}},
        {"(a", false, {}, {}},
        {")a(", false, {}, {}},
        {"words", false, {}, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        CLogReader reader;
        // A stale count, to show that the parse sets it anew, down to 0 when the text cannot be
        // parsed.
        reader.m_nIncludeCount = 3;
        EXPECT_EQ(ParseFiveWordFilter(c.text, reader), c.parsed);
        // These are fatal so that the loops below never compare words beyond those the parse has
        // set.
        ASSERT_EQ(reader.m_nIncludeCount, c.include.size());
        ASSERT_EQ(reader.m_nExcludeCount, c.exclude.size());
        for (std::size_t i = 0; i < c.include.size(); ++i) {
            EXPECT_EQ(reader.m_strInclude[i], c.include[i]);
        }
        for (std::size_t i = 0; i < c.exclude.size(); ++i) {
            EXPECT_EQ(reader.m_strExclude[i], c.exclude[i]);
        }
    }
}

// One row of the filter matrix: the settings and, line by line, whether the reader must let the
// line pass.
struct MatchCase {
    const char* name;
    FilterSettings settings;
    std::vector<bool> listed; // for each of kLines
};

// The position in this array is the index into MatchCase::listed, so a line added or moved here
// changes every row of the matrix.
const char* const kLines[] = {
    "Aug 07 14:03:22 Camera 3 Note\n",        // 0
    "Aug 07 14:03:22 Camera 4\n",             // 1
    "Aug 07 14:03:22 Note for guard\n",       // 2
    "Aug 07 14:03:22 Alarms 5 on Camera 2\n", // 3
    "Aug 07 14:03:22 Alarm 6\n",              // 4
    "Aug 07 14:03:22 STATION ACTIVE\n",       // 5
    "Aug 07 14:03:22 Station Active\n",       // 6
    "Aug 07 14:03:22 Access granted\n",       // 7
};

// Operation 0 asks for all the include words and 1 for at least one of them. By default all are
// needed, in any case.
FilterSettings Words(const char* words, int operation = 0, bool caseSensitive = false) {
    FilterSettings settings;
    settings.m_strWords = words;
    settings.m_nOperation = operation;
    settings.m_bCaseSensitive = caseSensitive;
    return settings;
}

// Adds the alarm category, which counts as one more condition: operation 0 joins it to the words
// with "and", operation 1 with "or".
FilterSettings Alarm(const char* words, int operation) {
    FilterSettings settings = Words(words, operation);
    settings.m_bAlarm = true;
    return settings;
}

TEST(MatchWordsTest, IncludeExcludeAndCategories) {
    // Words and a category are both set here, yet every line must pass: m_bNoWordFilter switches
    // off the two together.
    FilterSettings noWords = Alarm("(Camera)", 0);
    noWords.m_bNoWordFilter = true;
    FilterSettings access;
    access.m_bAccess = true;
    const MatchCase cases[] = {
        {"no filter", {}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"and", Words("(Camera)(Note)"), {1, 0, 0, 0, 0, 0, 0, 0}},
        {"or", Words("(Camera)(Note)", 1), {1, 1, 1, 1, 0, 0, 0, 0}},
        {"exclude any case", Words("{Station Active}"), {1, 1, 1, 1, 1, 0, 0, 1}},
        {"exclude same case", Words("{Station Active}", 0, true), {1, 1, 1, 1, 1, 1, 0, 1}},
        {"category and word, and", Alarm("(Camera)", 0), {0, 0, 0, 1, 0, 0, 0, 0}},
        {"category or word", Alarm("(Camera)", 1), {1, 1, 0, 1, 1, 0, 0, 0}},
        {"category alone", Alarm("", 0), {0, 0, 0, 1, 1, 0, 0, 0}},
        {"category and exclude", Alarm("{camera}", 1), {0, 0, 0, 0, 1, 0, 0, 0}},
        {"case sensitive include", Words("(camera)", 0, true), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty include", Words("()"), {1, 1, 1, 1, 1, 1, 1, 1}},
        {"empty exclude", Words("{}"), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"unparsed keeps categories", Alarm("(a", 0), {0, 0, 0, 1, 1, 0, 0, 0}},
        {"no word filter", noWords, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"access", access, {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLogReader reader;
        const SetupOutcome outcome = SetupWordFilter(c.settings, reader);
        EXPECT_TRUE(outcome.proceed);
        const bool parseFails = c.settings.m_strWords == "(a";
        EXPECT_EQ(outcome.message.has_value(), parseFails);
        if (parseFails) {
            EXPECT_EQ(*outcome.message, kParseFailedMessage);
        }
        for (std::size_t i = 0; i < std::size(kLines); ++i) {
            SCOPED_TRACE(kLines[i]);
            EXPECT_EQ(reader.PassesFilter(kLines[i], static_cast<std::int64_t>(i)), c.listed[i]);
        }
    }
}

// The result is the zero-based position of the word, or -1 when it is not there. An empty word is
// found at 0, which is what makes () and {} match every line.
TEST(MatchWordsTest, FindWord) {
    CLogReader reader;
    EXPECT_EQ(reader.FindWord("Alarm 3", "alarm"), 0);
    EXPECT_EQ(reader.FindWord("Alarm 3", ""), 0);
    EXPECT_EQ(reader.FindWord("Alarm 3", "3"), 6);
    EXPECT_EQ(reader.FindWord("", "x"), -1);
    reader.m_bCaseSensitive = true;
    EXPECT_EQ(reader.FindWord("Alarm 3", "alarm"), -1);
}

// Gives each test a folder named after it, so that tests of this fixture do not share a log file,
// and removes it afterwards.
class FilterPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("mor-logfilter-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Open(const std::string& bytes) {
        const auto file = m_folder / "logfile.txt";
        // The unnamed stream is closed at the end of this statement, so the bytes are on file
        // before the reader opens it. Binary mode keeps line ends as written, whatever the
        // platform.
        std::ofstream(file, std::ios::binary) << bytes;
        // A fatal failure here returns from Open only; the calling test goes on.
        ASSERT_TRUE(m_reader.Open(file).ok());
    }

    // The listed rows' field 1 (the text of a log line).
    std::vector<std::string> Listed(int field = 1) {
        std::vector<std::string> texts;
        for (std::size_t row = 0; row < m_reader.LineCount(); ++row) {
            // Made anew for each row, so that a failed read cannot show the fields of the row
            // before.
            LineFields fields;
            EXPECT_TRUE(m_reader.GetLineFields(row, fields));
            texts.push_back(fields[field]);
        }
        return texts;
    }

    std::filesystem::path m_folder;
    CLogReader m_reader;
};

// Covers the range by line numbers and the range by selected rows. Line numbers start at 0 and
// both ends belong to the range, so 5 to 5 is one line, whereas 10 to 5 is refused with a message.
TEST_F(FilterPassTest, LineRanges) {
    std::string log;
    for (int i = 0; i < 12; ++i) {
        log += "Aug 07 14:03:22 line " + std::to_string(i) + "\n";
    }
    Open(log);
    FilterSettings settings;
    settings.m_nRangeChoice = 2;
    settings.m_nSource = 1;
    settings.m_nFromLine = 10;
    settings.m_nToLine = 5;
    ASSERT_FALSE(SetupWordFilter(settings, m_reader).message);
    const SetupOutcome refused = SetupRangeFilter(settings, std::nullopt, m_reader);
    EXPECT_FALSE(refused.proceed);
    EXPECT_EQ(refused.message, std::optional<std::string>(kBadRangeMessage));

    settings.m_nFromLine = 5;
    settings.m_nToLine = 5;
    SetupWordFilter(settings, m_reader);
    const SetupOutcome accepted = SetupRangeFilter(settings, std::nullopt, m_reader);
    EXPECT_TRUE(accepted.proceed);
    EXPECT_FALSE(accepted.message);
    EXPECT_TRUE(m_reader.m_bWholeFile);
    // Reset comes before each further pass over the file on a reader already in use.
    m_reader.Reset();
    m_reader.LoadLines();
    EXPECT_EQ(Listed(), std::vector<std::string>{"line 5"});

    // Rows 2 to 4 of a list narrowed to the even lines: rows count, not file lines.
    m_reader.m_nFilterFlags = 0;
    m_reader.Reset();
    m_reader.LoadLines();
    FilterSettings even = Words("{line 1}{line 3}{line 5}{line 7}{line 9}");
    SetupWordFilter(even, m_reader);
    SetupRangeFilter(even, std::nullopt, m_reader);
    m_reader.FilterList();
    ASSERT_EQ(Listed().size(), 5u);
    FilterSettings selection;
    selection.m_nRangeChoice = 1;
    // The source asks for the whole file, but a selection refers to listed rows, so m_bWholeFile
    // must still come out false.
    selection.m_nSource = 1;
    SetupWordFilter(selection, m_reader);
    EXPECT_FALSE(SetupRangeFilter(selection, std::nullopt, m_reader).proceed);
    EXPECT_TRUE(SetupRangeFilter(selection, RowSelection{2, 4}, m_reader).proceed);
    EXPECT_FALSE(m_reader.m_bWholeFile);
    m_reader.FilterList();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"line 4", "line 6", "line 8"}));
}

// Follows guard2 through the log. The login in the third line opens the span, and "Log Out" does
// not end it; guard1's second login does, and is itself left out together with "z". The alarm line
// names guard2 and opens it again up to the end.
TEST_F(FilterPassTest, UserSpans) {
    Open("08/07/00  14:03:22   \tLog In\tguard1\n"
         "08/07/00  14:03:23   \tx\n"
         "08/07/00  14:03:24   \tLog In\tguard2\n"
         "08/07/00  14:03:25   \ty\n"
         "08/07/00  14:03:26   \tLog Out\t\n"
         "08/07/00  14:03:27   \tLog In\tguard1\n"
         "08/07/00  14:03:28   \tz\n"
         "08/07/00  14:03:29   \tAlarm cleared by guard2\n"
         "08/07/00  14:03:30   \tw\n");
    FilterSettings settings;
    settings.m_nRangeChoice = 3;
    settings.m_strUserName = "guard2";
    settings.m_nSource = 1;
    SetupWordFilter(settings, m_reader);
    ASSERT_TRUE(SetupRangeFilter(settings, std::nullopt, m_reader).proceed);
    // No Reset is needed here, as this is the first pass since the file was opened.
    m_reader.LoadLines();
    // Any line naming the user opens a span again; the next login closes it.
    const std::vector<std::string> expected{"Log In", "y", "Log Out", "Alarm cleared by guard2",
                                            "w"};
    EXPECT_EQ(Listed(), expected);

    // The same over the listed rows, which are matched as shown (tabs as blanks).
    m_reader.m_nFilterFlags = 0;
    m_reader.Reset();
    m_reader.LoadLines();
    // Makes sure that the full list is back. If the five rows of the first pass were still there,
    // the last check could succeed without FilterList removing a line.
    ASSERT_EQ(m_reader.LineCount(), 9u);
    // Source 0 means the listed rows, so the narrowing is done by FilterList and not by another
    // LoadLines.
    settings.m_nSource = 0;
    SetupWordFilter(settings, m_reader);
    SetupRangeFilter(settings, std::nullopt, m_reader);
    EXPECT_FALSE(m_reader.m_bWholeFile);
    m_reader.FilterList();
    EXPECT_EQ(Listed(), expected);
}

} // namespace
