// Alarm playback through the engine on virtual time: each tick shows the next (or previous)
// image of the selected alarms in its camera's cell, names it, and lays the screen out again
// only when the camera, its title or its video standard changes.
#include "PlaybackRig.h"

#include "readerctl/database/clsAlmDBAccess.h"
#include "readerctl/playback/AlarmPlayback.h"

namespace mor::readerctl::test {
namespace {

// Plays alarms from a real database file through the engine. Tests add alarms, select them with
// Play, step by hand and then read what reached the control: event rows, drawn cells, layouts and
// titles.
class AlarmPlaybackTest : public PlaybackRig {
protected:
    void SetUp() override {
        PlaybackRig::SetUp();
        // Texts the database wants to show are collected in messages instead. They are separate
        // from Messages(), which reads the control's events.
        alarms.SetPrompt([this](const std::string& text, unsigned, const std::string&) {
            messages.push_back(text);
        });
        ASSERT_TRUE(alarms.OpenDatabase(Temp("alarms.mdb").string()).ok());
        playback->Alarm().SetDatabase(&alarms);
        SourceState source;
        source.kind = SourceKind::AlarmDatabase;
        source.open = true;
        // Tests start from PAL, so an alarm with videoFormat 1 changes the standard and one with 0
        // does not.
        source.isPal = true;
        control.SetSource(source);
    }
    void TearDown() override {
        // The alarm player holds a plain pointer to alarms, a member of this class that is
        // destroyed before the base class's members. Clearing it first leaves no pointer to a dead
        // database.
        playback->Alarm().SetDatabase(nullptr);
        PlaybackRig::TearDown();
    }

    // An alarm row of a camera with `images` decodable fields; its Index.
    int32_t AddAlarm(int32_t camera, int images, uint8_t type = 0,
                     const std::string& title = "Gate", uint8_t videoFormat = 0,
                     uint32_t time = 1000) {
        AlarmInfoEntry entry;
        entry.timeDate = time;
        entry.cameraNumber = camera;
        entry.cameraTitle = title;
        entry.videoFormat = videoFormat;
        entry.alarmType = type;
        // Each alarm gets a group of its own.
        const auto added = alarms.AddAlarmInfoToDatabase(entry, alarms.NewGroup(), 0);
        // A function that returns a value cannot use ASSERT, so a failure is recorded and the
        // index falls back to 0.
        EXPECT_TRUE(added.ok());
        const int32_t index = added.value_or(0);
        // Stored image numbers start at 0 while the shown text starts at 1. Times go up by one, so
        // with the default time the third image has 1002.
        for (int i = 0; i < images; ++i) {
            const std::vector<uint8_t> field = TinyField(uint16_t(camera & 0xF), uint8_t(40 * i));
            EXPECT_TRUE(alarms
                            .AddAlarmDataToDatabase({.image = field,
                                                     .imageNumber = i,
                                                     .time = time + uint32_t(i),
                                                     .videoFormat = videoFormat,
                                                     .alarmInfoIndex = index})
                            .ok());
        }
        return index;
    }
    // The selection has to be set before play starts, since it decides which alarms the steps go
    // through.
    void Play(std::vector<int32_t> selection, bool forward = true) {
        (void)alarms.SetAlarmLogSelection(std::move(selection));
        control.events.rows.clear();
        if (forward) {
            playback->StartPlayForward();
        } else {
            playback->StartPlayReverse();
        }
        // Rows sent by the start itself are dropped, so a test sees just those of its own steps.
        control.events.rows.clear();
    }
    // Picks the display messages out of the mixed event rows, in the order they were sent.
    std::vector<std::string> Messages() const {
        std::vector<std::string> shown;
        for (const EventRow& event : control.events.rows) {
            if (const auto* m = std::get_if<row::DisplayMessage>(&event)) {
                shown.push_back(m->message);
            }
        }
        return shown;
    }
    // One engine tick, then 5 ms of virtual time; nothing waits on a real clock.
    void StepOnce() {
        playback->EngineTick();
        scheduler.Advance(std::chrono::milliseconds(5));
    }

    clsAlmDBAccess alarms;
    std::vector<std::string> messages;
};

// Four steps over three images show the wrap: after image 3 comes image 1 again.
TEST_F(AlarmPlaybackTest, EachTickShowsTheNextImageInItsCameraCell) {
    const int32_t a = AddAlarm(2, 3);
    Play({a});
    // Counted after Play, so layouts made by the start are left out of the comparison.
    const size_t layoutsBefore = control.screen.layouts.size();
    for (int i = 0; i < 4; ++i) {
        StepOnce();
    }
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Main Alarm - Image [1]", "Main Alarm - Image [2]",
                                        "Main Alarm - Image [3]", "Main Alarm - Image [1]"}));
    ASSERT_EQ(control.screen.drawn.size(), 4u);
    for (const Drawn& d : control.screen.drawn) {
        EXPECT_EQ(d.cell, 2);
        EXPECT_FALSE(d.refused);
    }
    // One camera, one title, one standard: laid out once, at the first image.
    EXPECT_EQ(control.screen.layouts.size(), layoutsBefore + 1);
    EXPECT_EQ(control.StoredProperty("PlayCamera").ToLong().value(), 2);
    EXPECT_EQ(control.titles[2], "Gate");
    // The fourth step is back at the first image, whose time is 1000; the third image would have
    // left 1002.
    EXPECT_EQ(control.screen.Layout().ShownFieldTime, 1000u);
    EXPECT_TRUE(CurrentPlay().playing);
}

// Reverse play begins at the end of the selection: first the single image of b, then image 2 of a,
// then image 1.
TEST_F(AlarmPlaybackTest, ReverseShowsThePreviousImage) {
    const int32_t a = AddAlarm(1, 2);
    const int32_t b = AddAlarm(3, 1, 2);
    Play({a, b}, false);
    StepOnce();
    StepOnce();
    StepOnce();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Post Alarm - Image [1]", "Main Alarm - Image [2]",
                                        "Main Alarm - Image [1]"}));
}

// Each case adds an alarm and selects it alone, so one step gives one message. Type 7 stands for a
// value outside the known kinds and gets the question marks.
TEST_F(AlarmPlaybackTest, EveryKindHasItsText) {
    struct Case {
        uint8_t type;
        const char* message;
    };
    const Case cases[] = {
        {0, "Main Alarm - Image [1]"},          {1, "Pre Alarm - Image [1]"},
        {2, "Post Alarm - Image [1]"},          {100, "Main Vidloss Alarm - Image [1]"},
        {101, "Pre Vidloss Alarm - Image [1]"}, {102, "Post Vidloss Alarm - Image [1]"},
        {7, "??? -  Alarm - Image [1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Play({AddAlarm(0, 1, c.type)});
        StepOnce();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
}

// With no image to take a time from, the shown time is the alarm's own, 777, and the text counts
// from 0.
TEST_F(AlarmPlaybackTest, AnAlarmWithoutImagesShowsItsTimeOnly) {
    const int32_t a = AddAlarm(4, 0, 0, "Dock", 0, 777);
    Play({a});
    const size_t layoutsBefore = control.screen.layouts.size();
    StepOnce();
    StepOnce();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Main Alarm - Image [0]", "Main Alarm - Image [0]"}));
    EXPECT_TRUE(control.screen.drawn.empty());
    // Laid out again at every such step, so the stamp is drawn afresh.
    EXPECT_EQ(control.screen.layouts.size(), layoutsBefore + 2);
    EXPECT_EQ(control.screen.Layout().ShownFieldTime, 777u);
    EXPECT_EQ(control.screen.Layout().LastStampTime, -1);
}

// A single step ends when a picture is actually shown. Alarms that cannot be shown still send
// their message but keep play going, so the step runs on to the first camera on the screen.
TEST_F(AlarmPlaybackTest, CamerasOffTheScreenAndBeyond32AreNamedButNotShown) {
    control.screen.ShowCameras(4);
    const int32_t off = AddAlarm(9, 1);
    const int32_t beyond = AddAlarm(32, 1);
    const int32_t shown = AddAlarm(1, 1);
    Play({off, beyond, shown});
    // Asks for a single step; its own event rows are cleared next so that the count of three below
    // holds.
    playback->Field_Advance();
    control.events.rows.clear();
    StepOnce(); // camera 9: not on the screen, the single step goes on
    EXPECT_TRUE(CurrentPlay().playing);
    StepOnce(); // camera 32: passed over
    EXPECT_TRUE(CurrentPlay().playing);
    StepOnce(); // camera 1: shown, and the single step ends
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_EQ(Messages().size(), 3u);
    ASSERT_EQ(control.screen.drawn.size(), 1u);
    EXPECT_EQ(control.screen.drawn[0].cell, 1);
    // The title is taken over even for a camera that has no cell on the screen.
    EXPECT_EQ(control.titles[9], "Gate");
}

// In the single view the alarm's camera becomes the play camera. The change to NTSC turns the size
// code from 1 into 11, while the stored Full_Screen_Mode stays at 1.
TEST_F(AlarmPlaybackTest, TheSingleViewFollowsTheAlarmsCameraAndStandard) {
    control.screen.Layout().SingleView = 1;
    control.stored["Full_Screen_Mode"] = com::Variant::Byte(1);
    control.screen.SetFullScreenSizeCode(1);
    const int32_t ntsc = AddAlarm(6, 1, 0, "Lobby", 1);
    Play({ntsc});
    StepOnce();
    EXPECT_EQ(control.StoredProperty("PlayCamera").ToLong().value(), 6);
    EXPECT_FALSE(control.Source().isPal);
    EXPECT_EQ(CurrentDisplay().fullScreenSizeCode, 11);
    EXPECT_EQ(control.StoredProperty("Full_Screen_Mode").ToLong().value(), 1);
    EXPECT_EQ(control.screen.layouts.back(), 0);
    ASSERT_EQ(control.screen.drawn.size(), 1u);
}

// Camera and title are the same in both alarms, so the standard is the one thing that changes
// between the two steps.
TEST_F(AlarmPlaybackTest, APalAlarmAfterAnNtscOneClearsThePicture) {
    const int32_t ntsc = AddAlarm(0, 1, 0, "Gate", 1);
    const int32_t pal = AddAlarm(0, 1, 0, "Gate", 0);
    Play({ntsc, pal});
    StepOnce();
    EXPECT_FALSE(control.Source().isPal);
    control.picture1.SetPictureSize(4, 4);
    // Painted red between the steps, so the background colour found afterwards can only come from
    // the second step clearing the picture.
    control.picture1.ImageDC().FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    StepOnce();
    EXPECT_TRUE(control.Source().isPal);
    EXPECT_EQ(control.picture1.ImageDC().GetPixel(1, 1), control.picture1.BackColor());
}

// The selection is emptied while play is running, so the next step has nothing to read. Play must
// stop for good, not pause.
TEST_F(AlarmPlaybackTest, AFailedReadEndsPlay) {
    Play({AddAlarm(0, 1)});
    (void)alarms.SetAlarmLogSelection({});
    // Drops texts from the setup, so the single one counted below belongs to the failed step.
    messages.clear();
    StepOnce();
    EXPECT_FALSE(CurrentPlay().playing);
    EXPECT_FALSE(CurrentPlay().paused);
    // One row in all: the command, with no image message before it.
    ASSERT_EQ(control.events.rows.size(), 1u);
    EXPECT_EQ(std::get<row::GenericCommand>(control.events.rows[0]).command, 11);
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 tests for a prefix; the rest of the text is left open.
    EXPECT_EQ(messages[0].rfind("GetNextImageFromDatabase: ", 0), 0u);
}

// The steps are called on the alarm player directly, with no selection and no tick. They announce
// index 0 both ways and draw nothing.
TEST_F(AlarmPlaybackTest, ServerModeStepsNameTheAlarmIndexOnly) {
    // Changing a copy of the current source keeps its other fields, such as open and isPal, as
    // SetUp left them.
    SourceState source = control.Source();
    source.kind = SourceKind::ServerRemote;
    control.SetSource(source);
    control.screen.ShowCameras(4);
    playback->Alarm().StepAlarmIndexForward();
    playback->Alarm().StepAlarmIndexBack();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"AlarmIndex [0]", "AlarmIndex [0]"}));
    EXPECT_EQ(control.screen.Layout().ShownCell, 0);
    EXPECT_EQ(control.screen.Layout().ShownFieldTime, 0u);
    EXPECT_TRUE(control.screen.drawn.empty());
}

} // namespace
} // namespace mor::readerctl::test
