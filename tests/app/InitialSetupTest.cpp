// The initial-setup record (key 64 of the keypads) and the start-up values taken from it and
// from the profile.

#include "app/AppTestSupport.h"
#include "support/AppTestAccess.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/win/RegistryStore.h"
#include "tools/sample-site/SampleSite.h"

#include <array>

namespace mor::app::test {
namespace {

// Tests that feed setup values to the app in two ways and read back what it derived. The direct
// way builds a document in memory, makes it current through SetLocatorDoc and calls
// ApplyInitialSetup on an app that was made but not started. The full way writes a site and
// profile values first, then runs Start and Stop around the checks. The fixture owns the in-memory
// document while SetLocatorDoc gets only a raw pointer, so the document has to be current before
// ApplyInitialSetup runs and must stay alive while it is.
class InitialSetup : public AppTest {
protected:
    // A document holding only an initial-setup record with these words and site words.
    void UseRecord(std::array<uint16_t, 8> words, uint16_t word1 = 0, uint16_t word2 = 0,
                   uint16_t word3 = 0) {
        doc = std::make_unique<CLocatorDoc>();
        auto* record = new CInitSetup(CPoint(0, 0), "", word1, word2, "", "", "", word3, 0,
                                      CInitSetup::kTypeTag);
        // The constructor call does not carry these eight words, so they are set separately. Its
        // word1 and word2 arguments carry the auto-logout and ID-check choices.
        record->m_Words = words;
        doc->m_Keypads.SetAt(CMor3App::kInitialSetupKey, record);
        SetLocatorDoc(doc.get());
    }
    void TearDown() override {
        // The current-document pointer is cleared before the document is destroyed, so the base
        // teardown never runs with a pointer to a dead document.
        SetLocatorDoc(nullptr);
        doc.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<CLocatorDoc> doc;
};

TEST_F(InitialSetup, RecordGivesTheLimitsCappedAndTheTimes) {
    struct Case {
        const char* name;
        std::array<uint16_t, 8> words;
        // Both choices count in steps of 30 or 15 minutes: logout choice 3 gives 3 * 15 = 45,
        // ID-check choice 4 gives 4 * 30 = 120. Choices 0 and 5, tried below, give 0, which means
        // never.
        uint16_t autoLogoutChoice;
        uint16_t idCheckChoice;
        int monitors, cameras, keypads, alarms, port, baud, format, clockOff, logout, idCheck;
    };
    // Words 0 to 3 hold highest numbers, so each count is the word plus one, then capped: 15 gives
    // 16 monitors, 70 would give 71 and becomes 64. Cameras and alarms stop at 511, so a word of
    // 511 gives 511 and not 512. Keypads pass 64 here, 65 giving 66. Port and baud come from the
    // low byte alone: 0x0601 is port 1 and 0x0500 is baud setting 0.
    const Case cases[] = {
        {"word 0 = 70 gives 64 monitors",
         {70, 10, 3, 20, 0x0601, 0x0500, 1, 1},
         1,
         4,
         64,
         11,
         4,
         21,
         1,
         0,
         1,
         1,
         15,
         120},
        {"word 1 = 600 gives 511 cameras",
         {15, 600, 3, 127, 0, 1, 0, 0},
         2,
         3,
         16,
         511,
         4,
         128,
         0,
         1,
         0,
         0,
         30,
         90},
        {"word 3 = 800 gives 511 alarms",
         {63, 511, 65, 800, 0x0102, 0x0201, 0, 0},
         3,
         1,
         64,
         511,
         66,
         511,
         2,
         1,
         0,
         0,
         45,
         30},
        {"unknown time choices mean never",
         {0, 0, 0, 0, 0, 0, 0, 1},
         5,
         0,
         1,
         1,
         1,
         1,
         0,
         0,
         0,
         1,
         0,
         0},
        {"choice 4 of both", {1, 1, 1, 1, 3, 0, 0, 0}, 4, 2, 2, 2, 2, 2, 3, 0, 0, 0, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new app, so a value left by the case before cannot make a check pass.
        app = MakeApp(Build::Standalone3D);
        UseRecord(c.words, c.autoLogoutChoice, c.idCheckChoice);
        app->ApplyInitialSetup();
        EXPECT_EQ(app->MonitorCount(), c.monitors);
        EXPECT_EQ(app->CameraCount(), c.cameras);
        EXPECT_EQ(app->KeypadCount(), c.keypads);
        EXPECT_EQ(app->AlarmCount(), c.alarms);
        EXPECT_EQ(app->PortChoice(), c.port);
        EXPECT_EQ(app->BaudSetting(), c.baud);
        EXPECT_EQ(app->VideoFormat(), c.format);
        EXPECT_EQ(app->ClockSyncOff(), c.clockOff);
        EXPECT_EQ(app->AutoLogoutMinutes(), c.logout);
        EXPECT_EQ(app->IdCheckMinutes(), c.idCheck);
        EXPECT_EQ(app->BaudChoice(), std::optional<int>(c.baud));
        // Destroys this app before the next MakeApp call; assigning over it would build the new
        // one while the old one still existed.
        app.reset();
    }
}

TEST_F(InitialSetup, WithoutTheRecordTheDefaultsHold) {
    app = MakeApp(Build::Standalone3D);
    doc = std::make_unique<CLocatorDoc>();
    SetLocatorDoc(doc.get());
    // These three start away from their defaults, so the checks show that ApplyInitialSetup resets
    // them even when it finds no record.
    AppTestAccess::Monitors(*app) = 3;
    AppTestAccess::Cameras(*app) = 7;
    AppTestAccess::AutoLogoutMinutes(*app) = 15;
    app->ApplyInitialSetup();
    EXPECT_EQ(app->MonitorCount(), 64);
    // The default is 512 for cameras and alarms, one more than the 511 a record can give.
    EXPECT_EQ(app->CameraCount(), 512);
    EXPECT_EQ(app->KeypadCount(), 64);
    EXPECT_EQ(app->AlarmCount(), 512);
    EXPECT_EQ(app->PortChoice(), 1);
    EXPECT_EQ(app->BaudSetting(), 0);
    EXPECT_EQ(app->VideoFormat(), 0);
    EXPECT_EQ(app->ClockSyncOff(), 0);
    EXPECT_EQ(app->AutoLogoutMinutes(), 0);
    EXPECT_EQ(app->IdCheckMinutes(), 0);
    // Without the record the serial link opens at 9600 baud.
    EXPECT_EQ(app->BaudChoice(), std::nullopt);
}

// An entry packs two 16-bit halves: word 0 minus 1 above, word 1 minus 2 below. For camera 1, 5 -
// 1 = 4 and 12 - 2 = 10 give 0x0004000A.
TEST_F(InitialSetup, CameraCallTableTakesReceiverAndMacroWords) {
    app = MakeApp(Build::Standalone3D);
    // Word 1 = 9 sets ten cameras, so 9 is the last number with an entry and 10 the first without.
    UseRecord({15, 9, 3, 10, 0, 0, 0, 0});
    struct Camera {
        uint16_t number;
        bool dome;
        uint16_t word0; // macro number + 1
        uint16_t word1; // receiver address + 2
        uint32_t entry;
    };
    const Camera cameras[] = {
        {0, false, 1, 3, 0x00000001},    // word 0 = 1 leaves the macro half 0
        {1, true, 5, 12, 0x0004000A},    // macro 4, receiver 10
        {2, false, 0, 2, 0xFFFF0000},    // word 0 = 0 wraps to 0xFFFF; a difference of 0 is 0
        {3, true, 2, 1026, 0x00010400},  // a difference of 1024 is kept
        {4, false, 1, 1027, 0x00000000}, // 1025 is out of range
        {9, true, 1, 0, 0x00000000},     // below 2: nothing
    };
    for (const Camera& c : cameras) {
        // Dome and fixed cameras are separate classes, yet their two words must be read the same
        // way, so the rows alternate between them.
        if (c.dome) {
            auto* dome = new CPTZCmraSite;
            dome->m_Words[0] = c.word0;
            dome->m_Words[1] = c.word1;
            doc->m_Cameras.SetAt(c.number, dome);
        } else {
            auto* fixed = new CFixedCmraSite;
            fixed->m_Words[0] = c.word0;
            fixed->m_Words[1] = c.word1;
            doc->m_Cameras.SetAt(c.number, fixed);
        }
    }
    // A camera number at or above the camera count is not looked at.
    auto* beyond = new CFixedCmraSite;
    // These words would make a non-zero entry, 0x00020003, if the camera were read.
    beyond->m_Words = {3, 5};
    doc->m_Cameras.SetAt(10, beyond);
    app->ApplyInitialSetup();
    // The table is sized by the camera count, so ApplyInitialSetup has to run first.
    app->BuildCameraRecorderTable();
    // An assertion, because the checks below index the table up to 9.
    ASSERT_EQ(app->CameraCalls().size(), 10u);
    for (const Camera& c : cameras) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(app->CameraCalls()[c.number], c.entry);
    }
    // Numbers within the count that have no camera site keep a zero entry.
    for (int empty : {5, 6, 7, 8}) {
        EXPECT_EQ(app->CameraCalls()[static_cast<size_t>(empty)], 0u);
    }
}

TEST_F(InitialSetup, ClockSyncIsRequestedAtStartOnlyWhenTheUnitKeepsTheTime) {
    // The port does not open, so nobody serves the request while the test looks.
    for (uint16_t word7 : {uint16_t{0}, uint16_t{1}}) {
        SCOPED_TRACE(word7);
        // The record in the site is edited before Start, since the app takes its setup from there
        // while starting.
        WriteSite([word7](CLocatorDoc& site) {
            auto* record =
                dynamic_cast<CInitSetup*>(site.m_Keypads.Get(CMor3App::kInitialSetupKey));
            // A failure here leaves only the lambda, not the whole test.
            ASSERT_NE(record, nullptr);
            record->m_Words[7] = word7;
        });
        ASSERT_TRUE(Start(Build::Standalone3D));
        EXPECT_EQ(app->ClockSyncOff(), word7);
        // Word 7 = 0 leaves clock sync on, so the request is pending after start; 1 turns it off
        // and no request is made.
        EXPECT_EQ(TestAppFlags(AppFlag::SyncClock), word7 == 0);
        Stop();
    }
}

TEST_F(InitialSetup, StartUpTakesDefaultPathsAndWritesBackTwoValues) {
    // An empty path in the profile counts as no path, so the defaults below apply.
    WriteProfile("datafile", "datafile", "");
    WriteProfile("datafile", "userfile", "");
    WriteSite();
    ASSERT_TRUE(Start(Build::Standalone3D));
    EXPECT_EQ(app->DataFile(), "c:\\korvan32\\data\\kor.2nd");
    EXPECT_EQ(app->UserFile(), "c:\\korvan32\\data\\kor.1st");
    EXPECT_EQ(app->ThirdFile(), "c:\\korvan32\\data\\kor.3rd");
    EXPECT_EQ(app->GraphicsFolder(), "c:\\korvan32\\graphics\\");
    EXPECT_EQ(app->ResourceFile(), "resdll.dll");
    // The sample site's limits came from its record.
    EXPECT_EQ(app->MonitorCount(), 16);
    EXPECT_EQ(app->CameraCount(), 64);
    EXPECT_EQ(app->AlarmCount(), 128);
    // The start-up itself builds the call table, with one entry for each of the 64 cameras.
    EXPECT_EQ(app->CameraCalls().size(), 64u);
    Stop();
    auto& store = mor::win::RegistryStore::Instance();
    EXPECT_TRUE(store.HasValue(ConsoleSettings::ProfileKey(), "Settings", "macrodelay"));
    // The fallback of -1 differs from the expected value, so a missing entry cannot pass as a
    // written one.
    EXPECT_EQ(store.GetInt(ConsoleSettings::ProfileKey(), "Settings", "macrodelay", -1), 3);
    EXPECT_EQ(store.GetInt(ConsoleSettings::ProfileKey(), "Settings", "PTArrowKeysSpeedUpdate", -1),
              1);
}

} // namespace
} // namespace mor::app::test
