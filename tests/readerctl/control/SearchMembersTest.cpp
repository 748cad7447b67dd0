// The container's search members against tools/recorder-unit on virtual time: the request
// bytes of each start, the time range and its limits, pages of 10, 9 and 0 results read back
// as text lines, more results with the table full, the progress query and its cancel, a page
// that arrives while the progress query waits, and playing from a result.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/EventRecorder.h"
#include "readerctl/control/ContainerSink.h"
#include "readerctl/control/InProcessControl.h"
#include "readerctl/unitlink/RecorderPeer.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/com/DispatchObject.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmEventSearchProgress.h"
#include "readerctl/browse/frmFileSearchResults.h"
#include "readerctl/browse/frmRetailSearch.h"
#include "readerctl/browse/frmSearchResults.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/core/SearchWindows.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/database/clsDBAccess.h"
#include "readerctl/unitlink/DiskReplies.h"
#include "tools/sample-recording/SampleRecording.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

using namespace mor::readerctl;
using mor::com::Variant;

namespace {

using namespace mor::readerctl::test;

// The container keeps window places: asked with command 0, it answers 1500, 3000.
void AnswerWindowPlaces(const mor::com::EventCall& call) {
    if (call.name == "GenericStringDataCommand" && call.args[0].Deref().iVal() == 0) {
        (void)call.args[2].Assign(Variant::Long(1500));
        (void)call.args[3].Assign(Variant::Long(3000));
    }
}

// What the link's search-result handler does with a page: the container hears of it first,
// then the page is stored and, unless held for the container, shown.
struct StoringReplies : FakeUnitReplyHandlers {
    Vidmora* control = nullptr;
    void SearchResults(std::span<const uint8_t> data) override {
        control->SetStoredProperty("Search_Results_Are_Available", Variant::Byte(1));
        ParseSearchResults(data, CurrentSource().unitKind, 0, Tables());
        control->SearchWindowSet().ShowUnitSearchResults();
    }
    void SearchProgress(uint8_t percent) override {
        control->SearchWindowSet().UnitSearchProgress(percent);
    }
};

// One result entry of 518 bytes, written field by field as a unit sends it.
struct PageEntry {
    uint32_t block;
    uint8_t field;
    uint8_t type;
    uint16_t cameras;
    uint32_t begin;
    uint32_t end;
    std::string text;
};

std::string Hex(uint64_t value, int bytes) {
    std::string out;
    char pair[4];
    for (int i = bytes - 1; i >= 0; --i) {
        std::snprintf(pair, sizeof pair, "%02X ", unsigned(value >> (8 * i) & 0xFF));
        out += pair;
    }
    return out;
}

// A 100/4 page as a commented hex file: the count shares the first entry's first byte.
void WritePage(const std::filesystem::path& file, const std::vector<PageEntry>& entries) {
    std::ofstream out(file);
    const size_t payload = entries.empty() ? 1 : entries.size() * 518;
    out << "FF FF 64 04 " << Hex(payload, 4) << "# reply 100/4, " << payload << " bytes\n";
    if (entries.empty()) {
        out << "00 # no results\n";
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PageEntry& e = entries[i];
        out << (i == 0 ? Hex(entries.size(), 1) + "00 # count, spare\n" : "00 00 # spare\n");
        out << Hex(e.block, 4) << "# block\n"
            << Hex(e.field, 1) << Hex(e.type, 1) << "# field, type\n"
            << Hex(e.cameras, 2) << "# cameras 1-16\n"
            << Hex(e.begin, 4) << Hex(e.end, 4) << "# begin, end\n"
            << Hex(e.text.size(), 2) << "# text length\n";
        for (char c : e.text) {
            out << Hex(uint8_t(c), 1);
        }
        out << "# text\n";
        for (size_t pad = 20 + e.text.size(); pad < 518; ++pad) {
            out << "00" << (pad % 32 == 31 ? "\n" : " ");
        }
        out << "\n";
    }
}

std::vector<PageEntry> Entries(int count, uint32_t firstBlock) {
    std::vector<PageEntry> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back({firstBlock + uint32_t(i), uint8_t(i), 1, 0x0004,
                           // 1/1/2000 00:00:00 is 1,262,304,000 seconds after 1960.
                           1'262'304'000u + uint32_t(i) * 60, 1'262'304'030u + uint32_t(i) * 60,
                           "HIT " + std::to_string(i)});
    }
    return entries;
}

class SearchMembersTest : public DriveRootTest, protected InProcessControl {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        ResetSearchResults();
        Tables().Search = {};
        mor::afx::test::EnsureQtApp();
        sink->answer = AnswerWindowPlaces;
        CreateHost();
        pages = root.path() / "pages";
        std::filesystem::create_directories(pages);
    }
    void TearDown() override {
        End();
        DriveRootTest::TearDown();
    }
    Vidmora& Make() { return InProcessControl::Make(sink); }
    Variant Call(std::string_view name, std::vector<Variant> args = {}) {
        auto v = control->CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    int Get(std::string_view name) {
        auto v = control->GetProperty(name);
        return v.ok() ? v.value().ChangeType(mor::com::VT_I4).value().lVal() : -999;
    }
    std::string Result(int16_t number) {
        Variant n = Variant::Integer(number);
        return Call("Search_Get_Result", {Variant::Ref(n, mor::com::VT_I2)}).bstrVal();
    }
    // A unit with an empty disk: the map play asks for first comes back at once.
    std::vector<std::string> UnitOptions(std::vector<std::string> more = {}) {
        const std::filesystem::path map = root.path() / "disk-map.hex";
        std::ofstream(map) << "FF FF 64 00 00 00 00 00 # reply 100/0, no blocks\n";
        std::vector<std::string> options = {"--connect-reply", "01 00 00 41",
                                            "--search-pages",  pages.string(),
                                            "--reply",         "1/0=" + map.string()};
        options.insert(options.end(), more.begin(), more.end());
        return options;
    }
    // The search requests the unit took (classes 0/4, 0/5, 0/6), in their order.
    std::vector<std::string> SearchRequests(recorderpeer::RecorderPeer& unit) {
        std::vector<std::string> found;
        for (const std::string& r : unit.Requests()) {
            if (r.rfind("FF FF 00 04", 0) == 0 || r.rfind("FF FF 00 05", 0) == 0 ||
                r.rfind("FF FF 00 06", 0) == 0) {
                found.push_back(r);
            }
        }
        return found;
    }
    void Connect(recorderpeer::RecorderPeer& unit) {
        Make();
        replies.control = control.get();
        control->Link()->SetReplyHandlers(&replies);
        Variant address = Variant::String(host_);
        ASSERT_EQ(
            Call("Connect", {Variant::Ref(address, mor::com::VT_BSTR), Variant::Long(unit.Port())})
                .iVal(),
            1);
    }
    // Connected and playing, with nothing else waiting to be asked.
    void ConnectAndPlay(recorderpeer::RecorderPeer& unit) {
        Connect(unit);
        UnitRequests& requests = control->UnitLink().Requests();
        requests.Clear(RequestFlag::CameraTitles102);
        requests.Clear(RequestFlag::Status171);
        Call("Play");
        Run(300);
    }
    void Run(int ms) {
        for (int at = 0; at < ms; at += 100) {
            scheduler.Advance(std::chrono::milliseconds(100));
        }
    }

    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    std::string host_ = recorderpeer::OwnLoopbackAddress();
    std::filesystem::path pages;
    std::shared_ptr<ContainerSink> sink = std::make_shared<ContainerSink>();
    StoringReplies replies;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(SearchMembersTest, ASearchTextOver50CharactersIsRefusedAndTheOldOneStays) {
    Make();
    struct Case {
        const char* name;
        std::string text;
        int error;
        std::string after;
    } cases[] = {
        {"fifty fit", std::string(50, 'A'), 0, std::string(50, 'A')},
        {"fifty-one refused, not match-any", std::string(51, 'B'), 380, std::string(50, 'A')},
        {"short", "VOID", 0, "VOID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto put = control->PutProperty("Search_Text", Variant::String(c.text));
        EXPECT_EQ(put.ok() ? 0 : put.error().number, c.error);
        EXPECT_EQ(control->GetProperty("Search_Text").value().bstrVal(), c.after);
    }
}

TEST_F(SearchMembersTest, BeginAndEndTimesAreUnsignedUnitTimes) {
    Make();
    struct Case {
        const char* name;
        int16_t year, month, day, hours;
        int error;
        uint32_t stored;
    } cases[] = {
        // 1/1/2040 is 80 years of days after 1960: 29,220 days.
        {"2040 is past 2038 and kept", 2040, 1, 1, 1, 0, 29'220u * 86'400u + 3'600u},
        {"a date before 1960 keeps the time of day", 1959, 12, 31, 5, 0, 5u * 3'600u},
        {"month 13 carries into January", 1999, 13, 1, 0, 0, 14'610u * 86'400u},
        {"2097 is past the last unit time", 2097, 1, 1, 0, 6, 14'610u * 86'400u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Variant> args = {Variant::Integer(c.hours), Variant::Integer(0),
                                     Variant::Integer(0),       Variant::Integer(c.day),
                                     Variant::Integer(c.month), Variant::Integer(c.year)};
        auto called = control->CallMethod("Search_Begin_Time", args);
        EXPECT_EQ(called.ok() ? 0 : called.error().number, c.error);
        EXPECT_EQ(SearchTimeRange().begin, c.stored);
    }
}

// The requests as they leave, and the pages as the container reads them.
TEST_F(SearchMembersTest, StartsPagesAndMoreResultsOverTheWire) {
    WritePage(pages / "page-0.hex", Entries(10, 100));
    WritePage(pages / "page-1.hex", Entries(9, 200));
    recorderpeer::RecorderPeer unit(host_, UnitOptions());
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    ConnectAndPlay(unit);

    ASSERT_TRUE(control->PutProperty("Search_Using_Time_And_Date_Range", Variant::Integer(1)).ok());
    ASSERT_TRUE(control->PutProperty("Search_Text", Variant::String("  VOID  ")).ok());
    Call("Search_Begin_Time", {Variant::Integer(0), Variant::Integer(0), Variant::Integer(0),
                               Variant::Integer(1), Variant::Integer(1), Variant::Integer(2040)});
    Call("Search_End_Time", {Variant::Integer(0), Variant::Integer(0), Variant::Integer(1),
                             Variant::Integer(1), Variant::Integer(1), Variant::Integer(2040)});
    sink->notices.clear();
    Call("Start_Text_Search");
    // Both masks were 0: camera 1, told to the container.
    EXPECT_EQ(Get("Search_Camera_Mask_16"), 1);
    EXPECT_TRUE(sink->Noticed("Search_Camera_Mask_16"));
    Run(500);
    std::vector<std::string> sent = SearchRequests(unit);
    ASSERT_EQ(sent.size(), 1u);
    // 72 bytes: alarm mask 1, no event mask, 1/1/2040 00:00:00 and :01, the trimmed text.
    std::string request =
        "FF FF 00 04 00 00 00 40 00 01 00 00 96 7A 76 00 96 7A 76 01 00 04 56 4F 49 44";
    for (int i = 0; i < 46; ++i) {
        request += " 00";
    }
    EXPECT_EQ(sent[0], request);
    EXPECT_EQ(Get("Search_Results_Are_Available"), 1);
    EXPECT_EQ(Tables().ResultCount, 10);
    EXPECT_EQ(Result(1), "1 * 1/1/2000 * 1/1/2000 12:00:30 AM * 3 * Alarm * HIT 0");
    EXPECT_EQ(Result(11), "");
    EXPECT_EQ(Result(0), "Invalid Index");
    EXPECT_EQ(Result(101), "Invalid Index");
    EXPECT_EQ(Tables().NoMoreResults, 0);

    Call("Search_For_More_Results");
    EXPECT_EQ(Get("Search_Results_Are_Available"), 0);
    Run(500);
    EXPECT_EQ(Get("Search_Results_Are_Available"), 1);
    EXPECT_EQ(Tables().ResultCount, 19);
    EXPECT_EQ(Tables().NoMoreResults, -1);
    EXPECT_EQ(Result(19), "19 * 1/1/2000 12:08:00 AM * 1/1/2000 12:08:30 AM * 3 * Alarm * HIT 8");

    Call("Search_For_More_Results");
    Run(500);
    // The empty page still ends the container's wait.
    EXPECT_EQ(Get("Search_Results_Are_Available"), 1);
    EXPECT_EQ(Tables().ResultCount, 19);
    sent = SearchRequests(unit);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], "FF FF 00 05 00 00 00 00");
    EXPECT_EQ(sent[2], "FF FF 00 05 00 00 00 00");
}

TEST_F(SearchMembersTest, MoreWithTheTableFullAsksNothingAndEndsTheWait) {
    recorderpeer::RecorderPeer unit(host_, UnitOptions());
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    ConnectAndPlay(unit);
    Call("Start_Event_Search");
    Run(500);
    ASSERT_EQ(SearchRequests(unit).size(), 1u);
    // The event search with both masks 0 sends no cameras at all.
    EXPECT_EQ(SearchRequests(unit)[0].substr(0, 59),
              "FF FF 00 04 00 00 00 40 00 00 00 00 00 00 00 00 7F FF FF FF");
    for (int i = 0; i < 100; ++i) {
        Tables().SearchResultTable[size_t(i)].InUse = -1;
    }
    Tables().ResultCount = 100;
    ASSERT_TRUE(control->PutProperty("Search_Results_Are_Available", Variant::Integer(0)).ok());
    Call("Search_For_More_Results");
    EXPECT_EQ(Get("Search_Results_Are_Available"), 1);
    Run(500);
    EXPECT_EQ(SearchRequests(unit).size(), 1u);
}

// A search started while the unit still works on the last one: the last one's page, when it
// comes, is not this search's answer. This search goes out after it, and the container's wait
// ends with this search's hits alone.
TEST_F(SearchMembersTest, ASearchStartedBeforeTheLastOnesPageCameIsSentAndAnsweredItself) {
    WritePage(pages / "page-0.hex", Entries(3, 100));
    // Each page goes out two seconds after its request, on the unit's clock.
    recorderpeer::RecorderPeer unit(host_, UnitOptions({"--delay", "0/4=2000"}));
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    ConnectAndPlay(unit);

    ASSERT_TRUE(control->PutProperty("Search_Text", Variant::String("FIRST")).ok());
    Call("Start_Text_Search");
    Run(300);
    ASSERT_EQ(SearchRequests(unit).size(), 1u);
    // The unit reads its page when it takes the request: the next search finds another one.
    WritePage(pages / "page-0.hex", Entries(5, 300));
    ASSERT_TRUE(control->PutProperty("Search_Text", Variant::String("SECOND")).ok());
    Call("Start_Text_Search");
    EXPECT_EQ(Get("Search_Results_Are_Available"), 0);

    // The first search's page comes: the wait goes on, and the second search goes out.
    Run(2500);
    EXPECT_EQ(Get("Search_Results_Are_Available"), 0);
    EXPECT_EQ(Tables().ResultCount, 0);
    const std::vector<std::string> sent = SearchRequests(unit);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find(" 00 05 46 49 52 53 54 "), std::string::npos) << sent[0]; // FIRST
    EXPECT_NE(sent[1].find(" 00 06 53 45 43 4F 4E 44 "), std::string::npos) << sent[1];

    Run(2500);
    EXPECT_EQ(Get("Search_Results_Are_Available"), 1);
    EXPECT_EQ(Tables().ResultCount, 5);
    EXPECT_EQ(Result(1).substr(0, 4), "1 * ");
    EXPECT_TRUE(Result(5).ends_with(" * HIT 4")) << Result(5);
    EXPECT_EQ(Result(6), "");
}

// The progress query goes out with 0, its answer moves the bar, Cancel sends 1 and closes the
// window; a page that arrives while the query waits is kept, and closes the window.
TEST_F(SearchMembersTest, TheProgressQueryAndItsCancel) {
    WritePage(pages / "page-0.hex", Entries(3, 100));
    recorderpeer::RecorderPeer unit(host_, UnitOptions());
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    ConnectAndPlay(unit);
    Searches& searches = control->SearchWindowSet();
    searches.OpenUnitSearchProgress();
    searches.SearchProgress_RequestProgress();
    Run(300);
    ASSERT_NE(searches.SearchProgress(), nullptr);
    EXPECT_EQ(searches.SearchProgress()->ProgressValue(), 25);
    searches.SearchProgress_Cancel();
    Run(300);
    EXPECT_EQ(searches.SearchProgress(), nullptr);
    std::vector<std::string> sent = SearchRequests(unit);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "FF FF 00 06 00 00 00 01 00");
    EXPECT_EQ(sent[1], "FF FF 00 06 00 00 00 01 01");
}

TEST_F(SearchMembersTest, APageArrivingDuringTheProgressWaitIsKept) {
    WritePage(pages / "page-0.hex", Entries(3, 100));
    // The unit stops inside the page (after the connection reply's 12 bytes and 800 of the
    // page) and sends the rest a second later on its clock, after the progress query has gone
    // out and its wait begun: the part that came first must still be there then.
    recorderpeer::RecorderPeer unit(host_,
                                    UnitOptions({"--stall-at", "812", "--stall-for", "1000"}));
    scheduler.beforeTimeMoves = [&](uint64_t ms) { unit.MoveTime(ms); };
    Connect(unit);
    Searches& searches = control->SearchWindowSet();
    Tables().Search.SearchMask16 = 1;
    control->UnitLink().Requests().SendUnitCommand(126, 0, 0);
    Run(300);
    searches.OpenUnitSearchProgress();
    auto stalled = [&] {
        for (const std::string& line : unit.Lines()) {
            if (line.find("stalled") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < 50 && !stalled(); ++i) {
        Run(100);
    }
    ASSERT_TRUE(stalled());
    unit.CatchUp();
    // The unit wrote the first part before it said so: the control takes it in now, so that
    // the part is held, half a page, when the progress query goes out.
    Run(300);
    ASSERT_EQ(Tables().ResultCount, 0);
    searches.SearchProgress_RequestProgress();
    ASSERT_EQ(Tables().ResultCount, 0) << "the rest of the page came before the wait began";
    Run(2000);
    EXPECT_EQ(Tables().ResultCount, 3);
    EXPECT_EQ(searches.SearchProgress(), nullptr);
}

// A recorder's database played by the control and searched through the control's own search
// row: the hits reach the results window, the progress window comes and goes with the search,
// its Cancel stops the next search before its next record, and no search copy is left.
TEST_F(SearchMembersTest, APlayedRecordersDatabaseIsSearchedAndTheProgressWindowCancelsIt) {
    const std::filesystem::path file = DataFolder() / "till.rdb";
    {
        clsDBAccess writer;
        uint8_t format = 0;
        ASSERT_EQ(writer.CreateNewDatabase(file.string()), 0);
        ASSERT_EQ(writer.OpenDatabase(file.string(), "RecordStream", format, false), 0);
        for (int row = 0; row < 8; ++row) {
            const uint32_t time = 0x2A300000u + uint32_t(row);
            std::string error;
            const std::vector<uint8_t> field =
                samplerecording::SampleField(row % 4, time, 1, error);
            ASSERT_FALSE(field.empty()) << error;
            std::vector<uint8_t> text;
            for (char c : std::string(row % 2 == 0 ? "TOTAL 12.50" : "")) {
                text.push_back(uint8_t(c));
                text.push_back(0);
            }
            ASSERT_EQ(writer.AddToDatabase(time, 0, row % 4, text, field), 0);
        }
        ASSERT_TRUE(writer.CloseDatabase().ok());
    }
    Make();
    // The container names its data folder: the search copies go there.
    control->CustomWithString(0, 0, 0, "c:\\data");
    Variant name = Variant::String(file.string());
    ASSERT_EQ(Call("OpenFile", {Variant::Ref(name, mor::com::VT_BSTR)}).iVal(), 0);
    auto results = [] {
        for (mor::vb::VbForm* form : mor::vb::VbForm::LoadedForms()) {
            if (auto* window = dynamic_cast<frmFileSearchResults*>(form)) {
                return window;
            }
        }
        return static_cast<frmFileSearchResults*>(nullptr);
    };
    auto copies = [&] {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
            found += entry.path().filename().string().rfind("temp", 0) == 0;
        }
        return found;
    };
    Searches& searches = control->SearchWindowSet();

    // Every row with text, over the whole recording.
    control->CustomWithString(127, 0, 0, "*");
    sink->rows.clear();
    control->Custom(127, 0, -1);
    ASSERT_NE(results(), nullptr) << "the search made no results window";
    EXPECT_EQ(results()->List()->ItemCount(), 4);
    EXPECT_EQ(results()->List()->ItemText(0, 4), "TOTAL 12.50");
    EXPECT_EQ(sink->Of<row::GenericCommand>().front().command, 11);
    EXPECT_EQ(searches.SearchProgress60D(), nullptr) << "closed when the search ended";
    EXPECT_EQ(copies(), 0);

    // Cancel in the progress window, at the first look at the messages: the rows seen so far,
    // and not one more.
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(searches.SearchProgress60D(), nullptr) << "no progress window while searching";
        searches.SearchProgress60D()->ClickButton("cmdCancel");
        clicked = true;
    });
    control->Custom(127, 0, -1);
    EXPECT_TRUE(clicked);
    ASSERT_NE(results(), nullptr);
    EXPECT_LT(results()->List()->ItemCount(), 4);
    EXPECT_EQ(searches.SearchProgress60D(), nullptr);
    EXPECT_FALSE(SearchStopRequested()) << "the Cancel was taken by this search";
    EXPECT_EQ(copies(), 0);

    // The retail dialog's road searches the same recording: without criteria, every text.
    searches.RetailSearch_StartRetailSearch(
        "Select * from RecordStream where (Time >= 0 and time<=4294967295)");
    ASSERT_NE(results(), nullptr);
    EXPECT_EQ(results()->Parent(), "RetailSearch");
    EXPECT_EQ(results()->List()->ItemCount(), 4);
    EXPECT_EQ(copies(), 0);
}

// The search commands: masks and text by CustomWithString, the retail dialog by Custom 189, and
// one raw-recording scan scheduled at a time.
TEST_F(SearchMembersTest, TheSearchCommands) {
    Make();
    control->CustomWithString(127, 5, 2, "  VOID  ");
    control->CustomWithString(136, 1, 4, "ignored");
    const SearchParameters& search = Tables().Search;
    EXPECT_EQ(search.SearchMask16, 5);
    EXPECT_EQ(search.EventMask16, 2);
    EXPECT_EQ(search.SearchText, "VOID");
    EXPECT_EQ(search.SearchMask32, 1);
    EXPECT_EQ(search.EventMask32, 4);

    Searches& searches = control->SearchWindowSet();
    EXPECT_EQ(searches.RetailSearch(), nullptr);
    control->Custom(189, 0, 0);
    ASSERT_NE(searches.RetailSearch(), nullptr);
    EXPECT_TRUE(searches.RetailSearch()->IsWindowVisible());

    // The dialog's raw-recording road: one scan scheduled, a second request dropped.
    searches.RetailSearch_Start60DSearch();
    EXPECT_EQ(control->TmrTest.Interval(), Searches::kTmrTestScheduledMs);
    EXPECT_TRUE(control->TmrTest.Enabled());
    EXPECT_EQ(Tables().Search.SearchText, "*");
    control->TmrTest.SetEnabled(false);
    searches.ScheduleFileSearch();
    EXPECT_FALSE(control->TmrTest.Enabled());
    // Its tick runs the scan (nothing is open: it finds nothing) and makes it idle again.
    control->TmrTest.SetEnabled(true);
    control->TmrTest.Tick();
    EXPECT_FALSE(control->TmrTest.Enabled());
    EXPECT_EQ(control->TmrTest.Interval(), Searches::kTmrTestIdleMs);
}

// Arriving results outside container mode open the results window where the container kept
// it; after a start member they are held for the container and nothing opens.
TEST_F(SearchMembersTest, ResultsOpenTheWindowWhereTheContainerKeptItUnlessHeld) {
    Make();
    Searches& searches = control->SearchWindowSet();
    Tables().SearchResultTable[0] = {-1, 100, 200, 0x0001, 0, 5, 1, 1, "VOID"};
    Tables().ResultCount = 1;
    Tables().ResultsAvailable = 1;
    searches.ShowUnitSearchResults();
    ASSERT_NE(searches.SearchResults(), nullptr);
    ASSERT_TRUE(searches.SearchResults()->IsWindowVisible());
    CRect place;
    searches.SearchResults()->GetWindowRect(&place);
    EXPECT_EQ(place.left, 100);
    EXPECT_EQ(place.top, 200);
    const auto asked = sink->Of<row::GenericStringDataCommand>();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].str, "frmSearchResults");
    searches.SearchResults()->ClickButton("Command1");
    EXPECT_FALSE(searches.SearchResults()->Loaded());

    Call("Start_Event_Search");
    Tables().SearchResultTable[0].InUse = -1;
    Tables().ResultCount = 1;
    Tables().ResultsAvailable = 1;
    searches.ShowUnitSearchResults();
    EXPECT_FALSE(searches.SearchResults()->Loaded());
}

TEST_F(SearchMembersTest, PlayingFromAResult) {
    Make();
    SearchResult& entry = Tables().SearchResultTable[4];
    entry = {-1, 100, 200, 0x0004, 0x0008, 77, 3, 1, "VOID"};
    Tables().SearchResultTable[5] = {0, 100, 200, 0x0001, 0, 55, 1, 1, "stale"};
    struct Case {
        const char* name;
        int32_t number;
        int error;
        int32_t block;
        int32_t field;
    } cases[] = {
        {"a result plays its block and field", 5, 0, 77, 3},
        {"a freed entry changes nothing", 6, 0, 77, 3},
        {"past the spare entry is refused", 102, 9, 77, 3},
        {"below 0 is refused", -1, 9, 77, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variant n = Variant::Long(c.number);
        std::vector<Variant> args = {Variant::Ref(n, mor::com::VT_I4)};
        auto called = control->CallMethod("Search_Go_To_Result_Number", args);
        EXPECT_EQ(called.ok() ? 0 : called.error().number, c.error);
        EXPECT_EQ(CurrentPlay().targetBlock, c.block);
        EXPECT_EQ(CurrentPlay().targetField, c.field);
    }
    // Cameras 3 and 20; in the one-camera display the lowest becomes the play camera.
    EXPECT_EQ(Result(5), "5 * 1/1/1960 12:01:40 AM * 1/1/1960 12:03:20 AM * 3,20 * Alarm * VOID");
    ASSERT_TRUE(control->PutProperty("PlayCamera", Variant::Integer(7)).ok());
    Variant n = Variant::Long(5);
    Call("Search_Go_To_Result_Number", {Variant::Ref(n, mor::com::VT_I4)});
    EXPECT_EQ(Get("PlayCamera"), 2);
    EXPECT_EQ(n.lVal(), 4); // lowered to the entry's index, as containers have always seen
}

} // namespace
