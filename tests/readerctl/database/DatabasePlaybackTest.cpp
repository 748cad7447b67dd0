// A recorder's database played by the engine on virtual time: recordings written by the class
// (some rows then damaged with the sqlite3 tool) and the layer's fixtures. Forward and back
// with wrap-around, the single view's eleven looks a tick, a row without an image and a camera
// outside the cells passed over, titles read once per title row, the single step, a database
// that cannot be read, and the database rows of the generic commands.
#include "DaoTestSupport.h"
#include "readerctl/playback/PlaybackRig.h"

#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/DatabasePlayback.h"
#include "readerctl/database/RecordStreamQuery.h"

using namespace daotest;
using namespace mor::readerctl;
using namespace mor::readerctl::test;
namespace fs = std::filesystem;

namespace {

struct RowPlan {
    uint32_t time;
    int32_t camera;
    uint8_t flags = 0;
    std::u16string text = {};
};

class DatabasePlaybackTest : public PlaybackRig {
protected:
    void SetUp() override {
        PlaybackRig::SetUp();
        player.StopPlay = [this] { playback->Stop_Play(); };
        player.StepOneFieldForward = [this] { playback->StepOneField(true); };
        playback->SetRecordSources(std::make_unique<DatabasePlayback::Sources>(player));
    }
    void TearDown() override {
        dbcls.reset();
        PlaybackRig::TearDown();
    }

    // A recording written by the class: one small field of its camera a row.
    fs::path Record(const std::string& name, const std::vector<RowPlan>& rows) {
        const fs::path file = Temp(name);
        clsDBAccess writer;
        EXPECT_EQ(writer.CreateNewDatabase(file.string()), 0);
        uint8_t format = 0;
        EXPECT_EQ(writer.OpenDatabase(file.string(), "RecordStream", format, false), 0);
        std::vector<uint8_t> titles(32, 0);
        std::copy_n("Gate", 4, titles.begin());
        std::copy_n("Till", 4, titles.begin() + 16);
        EXPECT_EQ(writer.AddCameraTitles(titles), 0);
        for (const RowPlan& r : rows) {
            std::vector<uint8_t> text;
            for (char16_t c : r.text) {
                text.push_back(uint8_t(c & 0xFF));
                text.push_back(uint8_t(c >> 8));
            }
            EXPECT_EQ(writer.AddToDatabase(r.time, r.flags, r.camera, text,
                                           TinyField(uint16_t(r.camera & 0xFF))),
                      0);
        }
        EXPECT_TRUE(writer.CloseDatabase().ok());
        return file;
    }
    // Opens as the control does: the database, then the source of a database.
    int16_t OpenDatabase(const fs::path& file) {
        uint8_t format = 9;
        const int16_t result = player.OpenRecorderDatabase(file.string(), format);
        if (result == 0) {
            SourceState source = control.Source();
            source.kind = SourceKind::Database;
            source.diskMap = DiskMapSource::Database;
            source.open = true;
            source.isPal = format == 0;
            control.SetSource(source);
        }
        return result;
    }
    mor::Result<int32_t> RunDatabase(int16_t command, int32_t param1, int32_t param2 = 0) {
        for (SourceHandler& handler : player.SourceCommands()) {
            if (handler.command == command) {
                return handler.act(control, CommandCall{command, param1, param2, {}});
            }
        }
        return mor::MakeError("no handler");
    }

    std::unique_ptr<clsDBAccess> dbcls;
    DatabasePlayback player{control, dbcls};
};

TEST_F(DatabasePlaybackTest, PlaysForwardAndBackWithWrapAround) {
    control.stored["WaveletInfoEnable"] = mor::com::Variant::Boolean(true);
    const auto file = Record("four.rdb", {{0x2A300000, 0, 0x40},
                                          {0x2A300001, 1, 0x30, u"VOID"},
                                          {0x2A300002, 2},
                                          {0x2A300003, 3, 0x80}});
    ASSERT_EQ(OpenDatabase(file), 0);
    EXPECT_EQ(control.events.Of<row::GenericStringDataCommand>(),
              (std::vector<row::GenericStringDataCommand>{{15, "", 1, 0, 0}}));
    EXPECT_TRUE(control.Source().rdbSource);
    control.events.rows.clear();
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 6; });
    EXPECT_EQ(control.screen.DrawnCameras(), (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // Each drawn in its camera's cell, decoded whole.
    EXPECT_EQ(control.screen.drawn[3].cell, 3);
    // The alarm letter for 0x40, nothing for 0x30, motion for 0x80.
    EXPECT_EQ(std::vector(control.screen.eventFlags.begin(), control.screen.eventFlags.begin() + 4),
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}, {3, 2}}));
    EXPECT_EQ(control.events.Of<row::GenericStringCommand>().front(),
              (row::GenericStringCommand{4, "Cam 2:> VOID"}));
    const auto infos = control.events.Of<row::WaveletInfo>();
    ASSERT_GE(infos.size(), 4u);
    EXPECT_EQ(infos[1].cameraNumber, 1);
    EXPECT_EQ(infos[1].flags, 3);
    EXPECT_EQ(infos[1].atmTextString, "VOID");
    EXPECT_EQ(infos[1].cameraTitle.substr(0, 4), "Till");
    EXPECT_EQ(infos[1].timeStamp, GeneralDateText(0x2A300001));
    EXPECT_EQ(infos[0].flags, 0);
    EXPECT_EQ(infos[0].videoStandard, 0);
    // The position of each record read, in percent.
    const auto positions = control.events.Of<row::New2MBBlockLoaded>();
    ASSERT_GE(positions.size(), 4u);
    EXPECT_EQ(positions[0], (row::New2MBBlockLoaded{0, 0, 0}));
    EXPECT_EQ(positions[1], (row::New2MBBlockLoaded{25, 0, 0}));
    EXPECT_EQ(positions[3], (row::New2MBBlockLoaded{75, 0, 0}));
    EXPECT_EQ(control.titles[0].substr(0, 4), "Gate");

    control.screen.drawn.clear();
    ASSERT_TRUE(Run(108).ok());
    TickUntil([&] { return control.screen.drawn.size() == 5; });
    // Back from the record after the last shown, past the first to the last.
    EXPECT_EQ(control.screen.DrawnCameras(), (std::vector<int>{2, 1, 0, 3, 2}));
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(DatabasePlaybackTest, RowsThatCannotBeShownArePassedOverAndLogged) {
    const auto file = Record("damaged.rdb", {{100, 0}, {101, 1}, {102, 2}, {103, 3}, {104, 5}});
    // Row 2 without its image; row 3 of a camera outside 0-31; camera 5 has no cell.
    Sqlite3(file, "UPDATE RecordStream SET \"Image Data\" = NULL WHERE _dao_row = 2", true);
    Sqlite3(file, "UPDATE RecordStream SET \"Camera Number\" = 40 WHERE _dao_row = 3", true);
    control.screen.ShowCameras(4);
    ASSERT_EQ(OpenDatabase(file), 0);
    ASSERT_TRUE(Run(107).ok());
    TickUntil([&] { return control.screen.drawn.size() == 4; });
    EXPECT_EQ(control.screen.DrawnCameras(), (std::vector<int>{0, 3, 0, 3}));
    EXPECT_TRUE(CurrentPlay().playing);
    EXPECT_TRUE(prompts.Messages().empty());
    auto logged = [&](const std::string& what) {
        return std::count_if(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find(what) != std::string::npos;
        });
    };
    EXPECT_EQ(logged("no readable image"), 1) << "told once while the file is open";
    EXPECT_GE(logged("camera 40 passed over"), 2);
}

TEST_F(DatabasePlaybackTest, TheSingleViewLooksAtElevenRowsATick) {
    const auto file = CopyFixture(temp, "rdb-1000", "thousand.rdb");
    control.screen.Layout().SingleView = 1;
    control.stored["PlayCamera"] = mor::com::Variant::Long(20);
    ASSERT_EQ(OpenDatabase(file), 0);
    // Camera 20 is at rows 100 and 112 only: the tenth step finds row 100, the eleventh looks
    // at rows 101 to 111 and finds nothing, the twelfth finds row 112.
    std::vector<size_t> shownAfter;
    for (int step = 1; step <= 12; ++step) {
        EXPECT_EQ(player.ShowNextDatabaseRecord(), RecordStepEnd::None);
        shownAfter.push_back(control.screen.drawn.size());
    }
    EXPECT_EQ(shownAfter, (std::vector<size_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2}));
    for (const Drawn& d : control.screen.drawn) {
        EXPECT_EQ(d.camera, 20);
        EXPECT_EQ(d.cell, 0);
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(DatabasePlaybackTest, TheSingleStepEndsPlayEvenOnARowNotShown) {
    const auto file = Record("step.rdb", {{100, 9}, {101, 1}});
    control.screen.ShowCameras(4);
    ASSERT_EQ(OpenDatabase(file), 0);
    playback->StepOneField(true);
    Ticks(3);
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_TRUE(control.screen.drawn.empty());
    playback->StepOneField(true);
    Ticks(3);
    EXPECT_EQ(control.screen.DrawnCameras(), std::vector<int>{1});
}

TEST_F(DatabasePlaybackTest, ADatabaseThatCannotBeReadEndsPlay) {
    const auto empty = Record("empty.rdb", {});
    ASSERT_EQ(OpenDatabase(empty), 0);
    ASSERT_TRUE(Run(107).ok());
    Ticks(3);
    EXPECT_FALSE(CurrentPlay().playing);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6355));
    EXPECT_EQ(prompts.Messages()[0].caption, GetResText(6009));
    EXPECT_EQ(control.events.Of<row::GenericCommand>().back(), (row::GenericCommand{11}));

    // A file that is no recording: the class's message, then the control's.
    const auto other = Temp("other.rdb");
    WriteBlocks(other, {std::vector<uint8_t>(600, 7)});
    uint8_t format = 0;
    EXPECT_EQ(player.OpenRecorderDatabase(other.string(), format), 1);
    EXPECT_EQ(prompts.Messages().back().text, GetResText(6385) + "\r\n" + GetResText(6368));
}

TEST_F(DatabasePlaybackTest, TheDatabaseRowsMoveAndShowTheRecord) {
    const auto file = CopyFixture(temp, "rdb-times", "times.rdb");
    ASSERT_EQ(OpenDatabase(file), 0);
    struct Case {
        const char* name;
        int16_t command;
        int32_t param1;
        uint32_t shownTime;
    };
    // Times 100, 200, 200, 300 and 3,000,000,000: the nearest, the last of equals.
    const Case cases[] = {
        {"a time between two", 122, 160, 200},
        {"a time of two equal records", 122, 200, 200},
        {"the first time", 122, 100, 100},
        {"the largest time", 122, -1, 3'000'000'000u},
        {"a position at the start", 123, 0, 100},
        {"a position at the end", 123, 65535, 3'000'000'000u},
        {"an entry in percent", 1, 50, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.events.rows.clear();
        ASSERT_TRUE(RunDatabase(c.command, c.param1).ok());
        if (c.command != 1) {
            // The record is shown at once, play stopped: the picture laid out again, then one
            // step.
            EXPECT_EQ(control.events.Of<row::GenericStringCommand>(),
                      (std::vector<row::GenericStringCommand>{{6, ""}}));
        } else {
            // An entry only moves; the next step shows it.
            EXPECT_TRUE(control.events.Of<row::GenericStringCommand>().empty());
            playback->StepOneField(true);
        }
        Ticks(2);
        EXPECT_EQ(control.screen.Layout().ShownFieldTime, c.shownTime);
    }
    // A go-to with param2 set does nothing.
    ASSERT_TRUE(RunDatabase(122, 300, 1).ok());
    Ticks(2);
    EXPECT_EQ(control.screen.Layout().ShownFieldTime, 200u);
}

// The results window of the searches, as rows of text.
class ListedResults : public FileSearchResults {
public:
    explicit ListedResults(std::vector<std::string>& rows) : m_rows(rows) {}
    void ClearList() override { m_rows.clear(); }
    void InitRDB() override {}
    void SetParent(const std::string&) override {}
    void AddItem(const std::string&, int32_t camnum, const std::string& evtType,
                 const std::string& atmText, int32_t recId) override {
        m_rows.push_back(std::to_string(camnum) + " " + evtType + " " + atmText + " " +
                         std::to_string(recId));
    }
    void Show() override {}
    void SelectFirstItem() override {}

private:
    std::vector<std::string>& m_rows;
};

TEST_F(DatabasePlaybackTest, TheSearchRowSearchesThePlayedRecording) {
    const auto file = CopyFixture(temp, "rdb-3rows", "three.rdb");
    std::vector<std::string> rows;
    std::vector<std::string> events;
    player.AttachWindows = [&](clsDBAccess& db) {
        db.MakeResultsWindow = [&] { return std::make_unique<ListedResults>(rows); };
        db.StartAdSearch = [&] { events.push_back("start"); };
        db.StopAdSearch = [&] { events.push_back("stop"); };
        db.SetSearchFolder(temp.path().string());
    };
    ASSERT_EQ(OpenDatabase(file), 0);
    SearchParameters& search = Tables().Search;
    search.SearchText = "VOID";
    search.SearchMask16 = 0x0002; // camera 2 (1 from 0)
    ASSERT_TRUE(RunDatabase(127, 0, 1000).ok());
    EXPECT_EQ(rows, std::vector<std::string>{"1 Unknown VOID 2"});
    EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(control.events.Of<row::GenericCommand>().front(), (row::GenericCommand{11}));
    // The times bound as given: none of the records lies in 301-1000.
    ASSERT_TRUE(RunDatabase(127, 301, 1000).ok());
    EXPECT_TRUE(rows.empty());
    // The copy of each search is gone; the played file and its lock stay.
    EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"three.rdb", "three.rdb-lock"}));
}

TEST(RecordStreamQuery, CamerasAndTimesAreBound) {
    struct Case {
        const char* name;
        std::string text;
        int32_t mask16, event16, mask32, event32;
        const char* sql;
        std::vector<int64_t> values;
    };
    const Case cases[] = {
        {"cameras 1 and 4 of an alarm search",
         "",
         0b1001,
         0,
         0,
         0,
         "Select * from RecordStream where ( [Camera Number] = ? or [Camera Number] = ? ) and "
         "( Time >= ? and time<=?)",
         {0, 3, 100, 200}},
        {"no cameras",
         "",
         0,
         0,
         0,
         0,
         "Select * from RecordStream where (Time >= ? and time<=?)",
         {100, 200}},
        {"a camera in two masks is named twice; 17-32 after 1-16",
         "",
         0b10,
         0b10,
         0b1,
         0,
         "Select * from RecordStream where ( [Camera Number] = ? or [Camera Number] = ? or "
         "[Camera Number] = ? ) and ( Time >= ? and time<=?)",
         {1, 16, 1, 100, 200}},
        {"a text search takes the first masks only",
         "VOID",
         0b1,
         0b10,
         0,
         0,
         "Select * from RecordStream where ( [Camera Number] = ? ) and ( Time >= ? and "
         "time<=?)",
         {0, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchParameters search;
        search.SearchText = c.text;
        search.SearchMask16 = c.mask16;
        search.EventMask16 = c.event16;
        search.SearchMask32 = c.mask32;
        search.EventMask32 = c.event32;
        search.SearchStartTime = 100;
        search.SearchStopTime = 200;
        const RecordStreamQuery query = BuildRecordStreamQuery(search);
        EXPECT_EQ(query.text, c.sql);
        std::vector<int64_t> values;
        for (const dao::Value& v : query.params) {
            values.push_back(v.Integer());
        }
        EXPECT_EQ(values, c.values);
    }
}

} // namespace
