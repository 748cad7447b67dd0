// The generic entries as a whole, in process on the offscreen platform: every number of the
// command set has its row or awaits it, the no-operations change nothing, the commands that act
// by source reach the handler of what is open, Go_To_Time_Date's unit times past 2028, and the
// control's own rows (the alarm search switch, dated databases, the address-book setting, the
// forms minimised, the link entry) with CustomWithManyStrings.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/EventRecorder.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/com/DispatchObject.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbForm.h"
#include "platform/win/Warning.h"
#include "platform/win/WaveOut.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/control/VidmoraEventTable.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace mor::readerctl;
using mor::com::Variant;

namespace {

using namespace mor::readerctl::test;

class Sink : public EventRecorder, public mor::com::IEventSink {
public:
    void* QueryInterface(const mor::com::IID& iid) override {
        return iid == mor::com::IID_IEventSink ? static_cast<mor::com::IEventSink*>(this) : nullptr;
    }
    void OnEvent(const mor::com::EventCall& call) override {
        if (answer) {
            answer(call);
        }
        DeliverVidmoraEvent(call, *this);
    }
    // The container's answer written into the event's values, as a container writes them.
    std::function<void(const mor::com::EventCall&)> answer;
};

// The link's options as a linked unit has them.
struct LinkWriter : FakeUnitLinkService {
    static void SetLinkUp(bool up) { Options().linkUp = up; }
};

// What a source's handler heard.
struct Heard {
    int16_t command = 0;
    CommandSource source = CommandSource::None;
    uint32_t param1 = 0; // as the handlers read a time: unsigned
    int32_t param2 = 0;
    bool operator==(const Heard&) const = default;
};

class ControlCommandsTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 320, 260), nullptr, 0);
    }
    void TearDown() override {
        if (control) {
            control->Terminate();
            control.reset();
        }
        host.DestroyWindow();
        Tables() = {};
        DriveRootTest::TearDown();
    }
    Vidmora& Make() {
        control = std::make_shared<Vidmora>();
        site = std::make_unique<mor::com::AmbientSite>(
            mor::com::AmbientProperties{.userMode = true}, &host);
        control->SetClientSite(site.get());
        control->Advise(sink);
        EXPECT_TRUE(control->CreateControlWindow(&host, {0, 0, 271, 231}));
        control->Initialize();
        control->InitProperties();
        return *control;
    }
    // Recording handlers for every source of the commands that act by source.
    void RecordSourceHandlers(std::vector<CommandSource> sources = {
                                  CommandSource::Unit, CommandSource::RawFile, CommandSource::Clip,
                                  CommandSource::Database}) {
        SourceHandlers handlers;
        for (int16_t command :
             {kGoToBlockCommand, kGoToTimeCommand, kGoToPositionCommand, kSearchCommand}) {
            for (CommandSource source : sources) {
                handlers.push_back(
                    {command, source,
                     [this, source](ControlContext&,
                                    const CommandCall& call) -> mor::Result<int32_t> {
                         heard.push_back(
                             {call.command, source, uint32_t(call.param1), call.param2});
                         return 0;
                     }});
            }
        }
        SourceCommandHandlers registry;
        registry.Add(std::move(handlers));
        control->SetSourceHandlers(std::move(registry));
    }
    void Open(DiskMapSource diskMap, bool linked) {
        SourceState source = control->Source();
        source.diskMap = diskMap;
        source.open = diskMap != DiskMapSource::None;
        control->SetSource(source);
        LinkWriter::SetLinkUp(linked);
    }
    Variant Call(std::string_view name, std::vector<Variant> args) {
        auto v = control->CallMethod(name, args);
        EXPECT_TRUE(v.ok()) << name;
        return v.ok() ? v.value() : Variant();
    }
    std::vector<RequestFlag> RaisedRequests() {
        std::vector<RequestFlag> raised;
        for (uint8_t f = 1; f < uint8_t(RequestFlag::Count); ++f) {
            if (control->UnitLink().Requests().IsSet(RequestFlag(f))) {
                raised.push_back(RequestFlag(f));
            }
        }
        return raised;
    }

    CWnd host;
    std::shared_ptr<Sink> sink = std::make_shared<Sink>();
    std::unique_ptr<mor::com::AmbientSite> site;
    std::shared_ptr<Vidmora> control;
    mor::afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler collect{
        [this](std::string_view w) { warnings.emplace_back(w); }};
    std::vector<Heard> heard;
};

// Every number of Custom and CustomWithString finds its row, or is one whose row lands later
// (it answers 0 and is logged). 135, 142 and a number of none answer 0 and change nothing.
TEST_F(ControlCommandsTest, EveryNumberHasItsRowOrAwaitsIt) {
    Vidmora& c = Make();
    using E = CommandEntry;
    const int16_t custom[] = {// position and play
                              0, 1, 107, 108, 150, 122, 123, 114, 115, 155,
                              // requests to the unit
                              101, 102, 106, 103, 104, 117, 120, 124, 137, 138, 156, 157, 162, 165,
                              173, 164, 178, 179, 183, 184, 1003, 1004,
                              // searches
                              127, 152, 154,
                              // windows of the library
                              140, 149, 151, 153, 161, 163, 177, 181, 182, 185, 189,
                              // files, settings and options
                              109, 110, 111, 112, 116, 166, 167, 169, 170, 172, 176, 180,
                              // link and address book
                              113, 125, 131,
                              // dome steering
                              145, 146, 147,
                              // no operation
                              135, 142};
    const int16_t withString[] = {0, 127, 136, 129, 132, 141, 191};
    auto check = [&](E entry, int16_t command) {
        const bool row = c.Commands().Find(entry, command, SourceBranch::Any) != nullptr;
        EXPECT_TRUE(row) << (entry == E::Custom ? "Custom " : "CustomWithString ") << command
                         << ": no row";
    };
    for (int16_t command : custom) {
        check(E::Custom, command);
    }
    for (int16_t command : withString) {
        check(E::CustomWithString, command);
    }
    EXPECT_TRUE(c.Commands().SelfCheck().empty());
    EXPECT_TRUE(c.SourceHandlers().SelfCheck().empty());

    sink->rows.clear();
    warnings.clear();
    const PlayState play = CurrentPlay();
    const LinkOptions link = CurrentLink();
    for (int16_t command : {135, 142, 999}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(c.Custom(command, 7, 8), 0);
        EXPECT_EQ(c.CustomWithString(command == 999 ? 999 : 998, 7, 8, "text"), 0);
    }
    EXPECT_TRUE(sink->rows.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(RaisedRequests(), std::vector<RequestFlag>{RequestFlag::CameraTitles102});
    EXPECT_EQ(std::tie(CurrentPlay().targetBlock, CurrentPlay().jumpPending, CurrentPlay().fastPlay,
                       CurrentPlay().playing),
              std::tie(play.targetBlock, play.jumpPending, play.fastPlay, play.playing));
    EXPECT_EQ(std::tie(CurrentLink().slowLink, CurrentLink().linkUp, CurrentLink().liveMode),
              std::tie(link.slowLink, link.linkUp, link.liveMode));
    // ShowVidmoraStudio is 135: nothing shows.
    const size_t forms = mor::vb::VbForm::LoadedForms().size();
    Call("ShowVidmoraStudio", {});
    EXPECT_EQ(mor::vb::VbForm::LoadedForms().size(), forms);
    EXPECT_TRUE(sink->rows.empty());

    // The alarm monitor's row: 4 hands back the name 0 stored.
    EXPECT_EQ(c.CustomWithString(132, 0, 0, "c:\\data\\a.mdb"), 0);
    std::string name;
    EXPECT_EQ(c.Alarms().AlarmMonitorCommand(4, name), 0);
    EXPECT_EQ(name, "c:\\data\\a.mdb");
}

// Custom 1 follows where the disk table comes from; 122, 123 and 127 a linked unit first, then
// the open raw file or clip, and the database otherwise.
TEST_F(ControlCommandsTest, TheCommandsBySourceReachTheHandlerOfWhatIsOpen) {
    Make();
    RecordSourceHandlers();
    using D = DiskMapSource;
    using S = CommandSource;
    struct Case {
        const char* name;
        D diskMap;
        bool linked;
        int16_t command;
        S reached; // None: no handler runs
    };
    const Case cases[] = {
        {"1 on a clip", D::Clip, false, 1, S::Clip},
        {"1 on a raw file", D::RawFile, false, 1, S::RawFile},
        {"1 on the unit's disk", D::UnitDisk, true, 1, S::Unit},
        {"1 on the unit's disk after the link went", D::UnitDisk, false, 1, S::Unit},
        {"1 on a database", D::Database, false, 1, S::Database},
        {"1 follows the table, not the link", D::RawFile, true, 1, S::RawFile},
        {"1 with nothing open", D::None, false, 1, S::None},
        {"122 while linked", D::RawFile, true, 122, S::Unit},
        {"122 on a raw file", D::RawFile, false, 122, S::RawFile},
        {"122 on a clip", D::Clip, false, 122, S::Clip},
        {"122 on the unit's disk after the link went", D::UnitDisk, false, 122, S::Database},
        {"122 on a database", D::Database, false, 122, S::Database},
        {"123 while linked", D::UnitDisk, true, 123, S::Unit},
        {"123 on a clip", D::Clip, false, 123, S::Clip},
        {"123 on a raw file", D::RawFile, false, 123, S::RawFile},
        {"123 with nothing open", D::None, false, 123, S::Database},
        {"127 while linked", D::UnitDisk, true, 127, S::Unit},
        {"127 on a raw file", D::RawFile, false, 127, S::RawFile},
        {"127 on a database", D::Database, false, 127, S::Database},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Open(k.diskMap, k.linked);
        heard.clear();
        EXPECT_EQ(control->Custom(k.command, 41, 0), 0);
        const std::vector<Heard> expected = k.reached == S::None
                                                ? std::vector<Heard>{}
                                                : std::vector<Heard>{{k.command, k.reached, 41, 0}};
        EXPECT_EQ(heard, expected);
    }
    EXPECT_TRUE(warnings.empty());

    // 127 keeps its times for the search, and a unit's search starts from no results.
    Tables().SearchResultTable[3].InUse = 1;
    Tables().ResultCount = 4;
    Open(D::UnitDisk, true);
    control->Custom(127, int32_t(0x9000'0000u), int32_t(0x9000'0E10u));
    EXPECT_EQ(Tables().Search.SearchStartTime, 0x9000'0000u);
    EXPECT_EQ(Tables().Search.SearchStopTime, 0x9000'0E10u);
    EXPECT_EQ(Tables().SearchResultTable[3].InUse, 0);
    EXPECT_EQ(Tables().ResultCount, 0);

    // A source that has not registered its handler yet: nothing done, and said.
    RecordSourceHandlers({CommandSource::RawFile});
    Open(D::Database, false);
    heard.clear();
    EXPECT_EQ(control->Custom(123, 5, 0), 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Vidmora: Custom 123 (database) is not available yet: nothing done"}));
}

// The control's own handlers: the linked unit's go-to requests, the raw file's block.
TEST_F(ControlCommandsTest, TheRegisteredHandlersCoverTheUnitAndTheLocalFiles) {
    Vidmora& c = Make();
    using S = CommandSource;
    for (auto [command, source] : {std::pair{kGoToBlockCommand, S::Unit},
                                   {kGoToBlockCommand, S::RawFile},
                                   {kGoToBlockCommand, S::Clip},
                                   {kGoToTimeCommand, S::Unit},
                                   {kGoToPositionCommand, S::Unit},
                                   {kGoToPositionCommand, S::RawFile},
                                   {kGoToPositionCommand, S::Clip}}) {
        EXPECT_NE(c.SourceHandlers().Find(command, source), nullptr)
            << command << " " << NameOf(source);
    }
    // Linked: 122 stores its time, unsigned past 2^31, for the request.
    Open(DiskMapSource::UnitDisk, true);
    EXPECT_EQ(c.Custom(122, int32_t(2'524'608'000u), 0), 0);
    ASSERT_TRUE(c.UnitLink().Requests().IsSet(RequestFlag::GoToTime122));
    EXPECT_EQ(uint32_t(c.UnitLink().Requests().Params(RequestFlag::GoToTime122).param1),
              2'524'608'000u);
}

// Go_To_Time_Date hands Custom 122 the seconds since 01/01/1960 in 64 bits, unsigned: past
// 19 January 2028 too, up to the last unit time in 2096. A date that is none asks for nothing.
TEST_F(ControlCommandsTest, GoToTimeDatePassesTheUnitTimeOnUnsigned) {
    Make();
    RecordSourceHandlers();
    Open(DiskMapSource::RawFile, false);
    struct Case {
        const char* name;
        int16_t hours, minutes, seconds, day, month, year;
        std::optional<uint32_t> passed;
    };
    const Case cases[] = {
        {"the second day of 1960", 0, 0, 0, 2, 1, 1960, 86'400},
        {"the first second", 0, 0, 0, 1, 1, 1960, 0},
        {"a date in 1959: the time of day alone", 13, 14, 15, 31, 12, 1959, 47'655},
        {"past the signed 32 bits of 2028", 3, 14, 8, 19, 1, 2028, 2'147'483'648u},
        {"2040, above 2^31", 0, 0, 0, 1, 1, 2040, 2'524'608'000u},
        {"29 February of a leap year", 0, 0, 0, 29, 2, 2024, 2'024'784'000u},
        {"the last unit time", 6, 28, 15, 6, 2, 2096, 4'294'967'295u},
        {"a second past the last unit time", 6, 28, 16, 6, 2, 2096, std::nullopt},
        {"30 February", 0, 0, 0, 30, 2, 2024, std::nullopt},
        {"29 February of a common year", 0, 0, 0, 29, 2, 2023, std::nullopt},
        {"month 13", 0, 0, 0, 1, 13, 2024, std::nullopt},
        {"day 0", 0, 0, 0, 0, 1, 2024, std::nullopt},
        {"before the first second", -1, 0, 0, 1, 1, 1960, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        heard.clear();
        warnings.clear();
        Call("Go_To_Time_Date",
             {Variant::Integer(k.hours), Variant::Integer(k.minutes), Variant::Integer(k.seconds),
              Variant::Integer(k.day), Variant::Integer(k.month), Variant::Integer(k.year)});
        if (k.passed) {
            EXPECT_EQ(heard, (std::vector<Heard>{{122, CommandSource::RawFile, *k.passed, 0}}));
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(warnings.size(), 1u);
        }
    }
}

// 152 switches the unit search to alarms, 170 names mobile units' databases by date (and
// without audio tells the container 130), 180 answers the address-book setting.
TEST_F(ControlCommandsTest, TheSwitchesAndTheSettingAnswer) {
    Vidmora& c = Make();
    EXPECT_EQ(c.Custom(152, 3, 0), 0);
    EXPECT_TRUE(c.UnitLink().Requests().AlarmSearch);
    EXPECT_EQ(c.Custom(152, 0, 0), 0);
    EXPECT_FALSE(c.UnitLink().Requests().AlarmSearch);

    sink->rows.clear();
    EXPECT_EQ(c.Custom(170, 1, 0), 0);
    EXPECT_TRUE(CurrentPlay().datedRq9Database);
    EXPECT_TRUE(sink->Of<row::GenericCommand>().empty()); // the audio output exists
    EXPECT_EQ(c.Custom(170, 2, 0), 0);
    EXPECT_FALSE(CurrentPlay().datedRq9Database);

    c.Settings().Registry.AddrBook = -1;
    EXPECT_EQ(c.Custom(180, 0, 0), -1);
    c.Settings().Registry.AddrBook = 0;
    EXPECT_EQ(c.Custom(180, 0, 0), 0);
}

TEST_F(ControlCommandsTest, DatedDatabasesWithoutAudioTellTheContainer) {
    auto previous = mor::win::SetWaveOutFactory([] { return mor::win::MakeRefusingWaveOut(); });
    Vidmora& c = Make();
    mor::win::SetWaveOutFactory(previous);
    ASSERT_EQ(c.AudioOutput(), nullptr);
    sink->rows.clear();
    EXPECT_EQ(c.Custom(170, 1, 0), 0);
    EXPECT_TRUE(CurrentPlay().datedRq9Database);
    EXPECT_EQ(sink->Of<row::GenericCommand>(), (std::vector<row::GenericCommand>{{130}}));
}

// 182: the library's forms on the screen are minimised; a hidden one stays hidden.
TEST_F(ControlCommandsTest, MinimisesTheVisibleForms) {
    Vidmora& c = Make();
    std::shared_ptr<MemberWindow> shown = c.OpenMemberWindow("frmATMText");
    std::shared_ptr<MemberWindow> hidden = c.OpenMemberWindow("frmImageLog");
    shown->Show();
    ASSERT_TRUE(shown->IsWindowVisible());
    ASSERT_FALSE(hidden->IsWindowVisible());
    EXPECT_EQ(c.Custom(182, 0, 0), 0);
    EXPECT_TRUE(shown->IsIconic());
    EXPECT_FALSE(hidden->IsWindowVisible());
    EXPECT_FALSE(hidden->IsIconic());
    // An unloaded form leaves the collection.
    c.CloseMemberWindow("frmImageLog");
    const std::vector<mor::vb::VbForm*> loaded = mor::vb::VbForm::LoadedForms();
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), hidden.get()), 0);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), shown.get()), 1);
}

// CustomWithManyStrings 0 takes a whole link entry; a dial-up ("POTS", exactly) at the FAST
// setting asks whether to go SLOW. 2 keeps the badge texts; 1 and 3 change nothing.
TEST_F(ControlCommandsTest, CustomWithManyStringsTakesTheConnectionSet) {
    Vidmora& c = Make();
    UnitLink& link = *c.Link();
    struct Case {
        const char* name;
        int32_t p1;
        const char* str1;
        int answer; // 0: no question expected
        bool slowLink;
        const char* useDialUp;
    };
    const Case cases[] = {
        {"POTS at SLOW: dial-up, nothing asked", 0, "POTS", 0, true, "1"},
        {"POTS at FAST, answered No", 1, "POTS", IDNO, false, "1"},
        {"POTS at FAST, answered Yes", 1, "POTS", IDYES, true, "1"},
        {"pots is the network: nothing asked", 1, "pots", 0, false, "0"},
        {"the network at SLOW", 0, "LAN", 0, true, "0"},
    };
    const std::string question = "Your Network Speed is currently set to FAST in the menus.\r\n"
                                 "We recommend that you use the SLOW setting when making a POTS "
                                 "connection.\r\n\r\nWould you like to make this connection at "
                                 "the recommended SLOW setting?";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t asked = prompts.Messages().size();
        if (k.answer) {
            prompts.AnswerMessageBox(k.answer);
        }
        Call("CustomWithManyStrings",
             {Variant::Long(0), Variant::Long(k.p1), Variant::Long(0x00FF), Variant::Long(0x0003),
              Variant::String(k.str1), Variant::String("Depot"), Variant::String("5550123"),
              Variant::String("4321")});
        EXPECT_EQ(CurrentLink().slowLink, k.slowLink);
        EXPECT_EQ(link.UseDialUp, k.useDialUp);
        ASSERT_EQ(prompts.Messages().size(), asked + (k.answer ? 1 : 0));
        if (k.answer) {
            EXPECT_EQ(prompts.Messages().back().text, question);
            EXPECT_EQ(prompts.Messages().back().caption, GetResText(6009));
        }
    }
    EXPECT_EQ(prompts.Unanswered(), 0);
    EXPECT_EQ(link.LinkDescription, "Depot");
    EXPECT_EQ(link.LinkAddress, "5550123");
    EXPECT_EQ(link.LinkPassword, "4321");
    EXPECT_EQ(link.LinkPasswordDigest(), UnitLink::PasswordDigest("4321"));
    EXPECT_EQ(CurrentLink().siteCameraMask16, 0x00FF);
    EXPECT_EQ(CurrentLink().siteCameraMask32, 0x0003);

    Call("CustomWithManyStrings",
         {Variant::Long(2), Variant::Long(0), Variant::Long(0), Variant::Long(0),
          Variant::String("B-117"), Variant::String("J. Smith"), Variant::String(""),
          Variant::String("")});
    EXPECT_EQ(link.LinkFlags().callBadgeID, "B-117");
    EXPECT_EQ(link.LinkFlags().callBadgeText, "J. Smith");

    for (int32_t type : {1, 3}) {
        Call("CustomWithManyStrings",
             {Variant::Long(type), Variant::Long(1), Variant::Long(1), Variant::Long(1),
              Variant::String("POTS"), Variant::String("x"), Variant::String("y"),
              Variant::String("z")});
    }
    EXPECT_EQ(link.UseDialUp, "0");
    EXPECT_EQ(link.LinkDescription, "Depot");
    EXPECT_EQ(link.LinkFlags().callBadgeID, "B-117");
    EXPECT_EQ(CurrentLink().siteCameraMask16, 0x00FF);
}

// CustomWithString 141: the link entry's kind and its text as description and number.
TEST_F(ControlCommandsTest, CustomWithString141SetsTheLinkEntry) {
    Vidmora& c = Make();
    EXPECT_EQ(c.CustomWithString(141, 1, 0, "5550199"), 0);
    EXPECT_EQ(c.Link()->UseDialUp, "1");
    EXPECT_EQ(c.Link()->LinkDescription, "5550199");
    EXPECT_EQ(c.Link()->LinkAddress, "5550199");
    EXPECT_EQ(c.CustomWithString(141, 0, 0, "10.0.0.7"), 0);
    EXPECT_EQ(c.Link()->UseDialUp, "0");
    EXPECT_EQ(c.Link()->LinkAddress, "10.0.0.7");
}

// The alarm monitor through the control: CustomWithString 132 opens the database and shows the
// log, whose questions the container answers through the events' values; the log's commands
// reach playback and the link.
TEST_F(ControlCommandsTest, TheAlarmMonitorAsksTheContainerAndDrivesPlaybackAndTheLink) {
    Vidmora& c = Make();
    const std::filesystem::path file = DataFolder() / "alarms.mdb";
    ASSERT_EQ(std::system(("cd '" + std::string(ALARM_FIXTURES) + "' && '" + DAO_SQLITE3 +
                           "' -bail '" + file.string() + "' < alarm-log.sql")
                              .c_str()),
              0);
    sink->answer = [](const mor::com::EventCall& call) {
        if (call.args.size() < 2) {
            return;
        }
        const auto command = call.args[0].ToLong();
        const auto text = call.args[1].ToString();
        if (call.name == "GenericStringDataCommand" && command.value() == 0 &&
            text.value() == "frmAlarmLog") {
            (void)call.args[2].Assign(Variant::Long(1500)); // twips
            (void)call.args[3].Assign(Variant::Long(750));
        } else if (call.name == "GenericStringDataCommand" && command.value() == 10 &&
                   text.value() == "PreAlarmImages") {
            (void)call.args[3].Assign(Variant::Long(8));
        } else if (call.name == "GenericStringCommand" && command.value() == 102 &&
                   text.value() == "10.0.0.5") {
            (void)call.args[1].Assign(Variant::String("North gate"));
        }
    };
    EXPECT_EQ(c.CustomWithString(132, 0, 0, "c:\\data\\alarms.mdb"), 0);
    EXPECT_EQ(c.CustomWithString(132, 1, 0, ""), 0);
    EXPECT_EQ(c.CustomWithString(132, 3, 0, ""), 0);
    frmAlarmLog* log = c.AlarmWindows().Log();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->Loaded());
    CRect place;
    log->GetWindowRect(&place);
    EXPECT_EQ(std::pair(place.left, place.top), std::pair(100, 50));
    EXPECT_EQ(c.Alarms().Settings().preAlarmImages, 8);
    EXPECT_EQ(CurrentLink().alarmImageCounts, (std::array<uint8_t, 3>{8, 10, 5}));
    mor::vb::VbFlexGrid& grid = *log->FlexGrid("Grid");
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(1, 1), "North gate [10.0.0.5]");
    EXPECT_EQ(grid.TextMatrix(2, 1), "10.0.0.6 [10.0.0.6]");
    // Playback steps through the monitor's database.
    EXPECT_EQ(c.Player().Alarm().Database(), c.Alarms().Database());

    // Connecting to group 5: its main row's unit, block and field.
    c.Alarms().AlarmMonitorConnect(5);
    EXPECT_EQ(c.Link()->UseDialUp, "0");
    EXPECT_EQ(c.Link()->LinkAddress, "10.0.0.5");
    EXPECT_EQ(c.Link()->LinkDescription, "10.0.0.5");
    EXPECT_EQ(std::tie(CurrentPlay().targetBlock, CurrentPlay().targetField,
                       CurrentPlay().jumpExact, CurrentPlay().jumpPending),
              std::make_tuple(200, 2, true, true));

    // Alarm play: the source becomes the alarm database and play starts.
    c.Alarms().AlarmPlayMode(true);
    EXPECT_EQ(c.Source().kind, SourceKind::AlarmDatabase);
    EXPECT_TRUE(CurrentPlay().playing);

    // Closing the log closes the monitor: playback loses the database, play stops.
    sink->rows.clear();
    EXPECT_EQ(c.CustomWithString(132, 2, 0, ""), 0);
    EXPECT_FALSE(log->Loaded());
    EXPECT_FALSE(c.Alarms().IsOpen());
    EXPECT_EQ(c.Player().Alarm().Database(), nullptr);
    EXPECT_EQ(c.Source().kind, SourceKind::RawFile);
    EXPECT_FALSE(CurrentPlay().playing);
    using mor::readerctl::test::row::GenericCommand;
    EXPECT_EQ(sink->Of<GenericCommand>(), (std::vector<GenericCommand>{{22}, {131}}));
}

} // namespace
