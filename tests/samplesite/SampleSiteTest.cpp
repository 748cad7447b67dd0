// The sample site: written under a temporary drive root, read back through the document and
// through archive-dump, its pictures loaded through the picture layer.

#include "afx/AfxTestSupport.h"
#include "win/ScopedTempDir.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CInitSetup.h"
#include "console/site/CMapIcon.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/imaging/Picture.h"
#include "tools/archive-dump/ArchiveDump.h"
#include "tools/sample-site/SamplePictures.h"
#include "tools/sample-site/SampleSite.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;

namespace {

// Each test gets a freshly written site under its own temporary root, so a test may edit the files
// without disturbing another. A failed ASSERT in SetUp keeps the test body from running, so the
// bodies use site without checking it again.
class SampleSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        auto written = samplesite::WriteSampleSite({.m_driveRoot = root.path()});
        ASSERT_TRUE(written.ok()) << written.error().message;
        site = written.value();
    }

    // The three files read back as the console reads them at start-up.
    void Open(CLocatorDoc& doc) {
        // OnOpenDocument is handed the data file alone, so the other two paths have to be in the
        // members before the call. A prompt recorded while reading fails the test even when the
        // call returns true.
        doc.m_strUserFile = site.m_userFile.string();
        doc.m_strDataFile = site.m_dataFile.string();
        doc.m_str3rdFile = site.m_thirdFile.string();
        ASSERT_TRUE(doc.OnOpenDocument(doc.m_strDataFile));
        EXPECT_TRUE(prompts.Texts().empty());
    }

    ScopedTempDir root;
    ScriptedPrompts prompts;
    samplesite::WrittenSite site;
};

TEST_F(SampleSiteTest, FilesLieWhereTheConsoleLooksForThemUnderTheRoot) {
    EXPECT_EQ(site.m_userFile, root / "c/korvan32/data/kor.1st");
    EXPECT_EQ(site.m_dataFile, root / "c/korvan32/data/kor.2nd");
    EXPECT_EQ(site.m_thirdFile, root / "c/korvan32/data/kor.3rd");
    EXPECT_EQ(site.m_workFolder, root / "c/korvan32");
    for (const auto& file : site.m_files) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root / "c/korvan32/users"));
}

TEST_F(SampleSiteTest, ReadsBackThroughTheDocumentWithEveryCollectionFilled) {
    CLocatorDoc doc;
    Open(doc);
    struct Case {
        const char* name;
        int count;
        int expected;
    };
    // Built after Open because the counts are taken as the table is filled. m_Plans holds one more
    // than m_MapPlans, the monitor plan, and a macro size of 3 means two macros.
    const Case cases[] = {
        {"users", doc.m_Users.GetCount(), 2},
        {"maps and the monitor plan", doc.m_Plans.GetCount(), 4},
        {"cameras", doc.m_Cameras.GetCount(), 7},
        {"alarms on maps", doc.m_AlarmSites.GetCount(), 5},
        {"alarms off the maps", doc.m_OffMapAlarms.GetCount(), 1},
        {"auxiliary sites", doc.m_AuxSites.GetCount(), 2},
        {"monitor screen", doc.m_MonitorScreen.GetCount(), 4},
        {"keypads and the initial setup", doc.m_Keypads.GetCount(), 1},
        {"schedule owners", doc.m_Schedules.GetCount(), 2},
        {"schedule groups", doc.m_ScheduleGroups.GetCount(), 2},
        {"camera titles", doc.m_CameraTitles.GetCount(), 1},
        {"responses", doc.m_Responses.GetSize(), 5},
        {"function names", doc.m_FunctionNames.GetSize(), 12},
        {"macros, index 0 unused", doc.m_Macros.GetSize(), 3},
        {"maps", static_cast<int>(doc.m_MapPlans.size()), 3},
        {"recorders", static_cast<int>(doc.m_Recorders.size()), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.count, c.expected);
    }
}

TEST_F(SampleSiteTest, TheRecorderHasFiveCamerasOnItsInputs) {
    CLocatorDoc doc;
    Open(doc);
    ASSERT_EQ(doc.m_Recorders.size(), 1u);
    CVorn* recorder = doc.m_Recorders.front();
    EXPECT_EQ(recorder->m_Word1, 79);
    // Slots follow the recorder's input numbers, which start at 1: six slots for five inputs, with
    // slot 0 kept null.
    ASSERT_EQ(recorder->m_LinkedCameras.size(), 6u);
    EXPECT_EQ(recorder->m_LinkedCameras[0], nullptr);
    std::set<uint16_t> cameras;
    for (size_t input = 1; input < 6; ++input) {
        ASSERT_NE(recorder->m_LinkedCameras[input], nullptr) << input;
        // The link has to hold from both ends: the recorder's slot points to the camera, and the
        // camera names the same recorder and slot number.
        EXPECT_EQ(recorder->m_LinkedCameras[input]->m_pRecorder, recorder);
        EXPECT_EQ(recorder->m_LinkedCameras[input]->m_nRecorderInput, static_cast<int>(input));
        cameras.insert(recorder->m_LinkedCameras[input]->m_Word2);
    }
    // Being a set, it accepts the numbers on the inputs in whatever order, but a camera linked
    // twice would leave it one short. The document holds seven cameras, so two are on none of
    // these inputs.
    EXPECT_EQ(cameras, (std::set<uint16_t>{1, 2, 3, 4, 7}));
}

TEST_F(SampleSiteTest, MapsHoldTheirSitesAndLinkToEachOther) {
    CLocatorDoc doc;
    Open(doc);
    int overviews = 0;
    for (CPlan* plan : doc.m_MapPlans) {
        SCOPED_TRACE(plan->m_String2);
        overviews += plan->m_Word1 == 1 ? 1 : 0;
        int links = 0;
        for (CObject* object : plan->m_SiteList) {
            // static_cast does no check: it relies on the list holding nothing but CSite objects.
            // The dynamic_casts below then pick out the kinds; one that does not match gives null
            // and is passed over.
            auto* site = static_cast<CSite*>(object);
            EXPECT_EQ(site->m_String2, plan->m_String2);
            if (auto* link = dynamic_cast<CMapIcon*>(site)) {
                ++links;
                EXPECT_NE(doc.m_Plans.Get(link->m_String3), nullptr) << link->m_String3;
                EXPECT_NE(link->m_String3, plan->m_String2);
            }
            if (auto* alarm = dynamic_cast<CAlarmSite*>(site)) {
                // Compares pointers, not contents: the site on the map and the entry in the
                // collection have to be one object, so that a change through one is seen through
                // the other. The camera check below does the same.
                EXPECT_EQ(doc.m_AlarmSites.Get(alarm->m_Word2), alarm);
            }
            if (auto* camera = dynamic_cast<CBaseCameraSite*>(site)) {
                EXPECT_EQ(doc.m_Cameras.Get(camera->m_Word2), camera);
            }
        }
        EXPECT_EQ(links, 2);
    }
    EXPECT_EQ(overviews, 1);
    // The initial setup shares m_Keypads with the keypads and sits under key 64; the cast gives
    // null if an object of another class is stored there.
    auto* setup = dynamic_cast<CInitSetup*>(doc.m_Keypads.Get(64));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetWord(1), 63); // 64 site addresses: every camera number fits
    EXPECT_EQ(setup->GetWord(7), 1);  // the computer keeps its own time
}

TEST_F(SampleSiteTest, TheAdministratorHoldsEveryPrivilegeAndTheOperatorFewer) {
    CLocatorDoc doc;
    Open(doc);
    auto* admin = dynamic_cast<CUserSetup*>(doc.m_Users.Get(samplesite::kAdministrator.m_fullName));
    auto* oper = dynamic_cast<CUserSetup*>(doc.m_Users.Get(samplesite::kOperator.m_fullName));
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(oper, nullptr);
    EXPECT_EQ(admin->m_String1, samplesite::kAdministrator.m_user);
    EXPECT_EQ(admin->m_String3, samplesite::kAdministrator.m_password);
    EXPECT_EQ(oper->m_String1, samplesite::kOperator.m_user);
    EXPECT_EQ(oper->m_String3, samplesite::kOperator.m_password);

    ASSERT_EQ(samplesite::PrivilegeNames().size(), 19u);
    // Count and loop together pin down the set: 19 rights with each listed name among them leave
    // no room for an unknown one, as long as the list repeats no name.
    EXPECT_EQ(admin->m_Rights.GetCount(), 19);
    for (const char* name : samplesite::PrivilegeNames()) {
        EXPECT_TRUE(admin->m_Rights.Contains(name)) << name;
    }
    EXPECT_LT(oper->m_Rights.GetCount(), 19);
    EXPECT_GT(oper->m_Rights.GetCount(), 0);
    EXPECT_FALSE(oper->m_Rights.Contains("Program Button"));
    EXPECT_FALSE(oper->m_Rights.Contains("Users"));
    // A right under a misspelt name would still be counted above, so each key the operator holds
    // is looked up in the full list.
    for (const auto& [name, value] : oper->m_Rights) {
        EXPECT_NE(std::find(samplesite::PrivilegeNames().begin(),
                            samplesite::PrivilegeNames().end(), name),
                  samplesite::PrivilegeNames().end())
            << name;
    }
    // Both may see every map; the operator only the cameras of the sample.
    EXPECT_EQ(oper->m_Maps.GetCount(), 3);
    for (const auto& [number, object] : doc.m_Cameras) {
        // Camera grants are keyed by the number as decimal text: camera 7 is "7".
        EXPECT_TRUE(oper->m_Cameras.Contains(std::to_string(number))) << number;
    }
}

// An alarm opens for a user whose acknowledge level (m_Word1) is at most the contact's (low
// byte of word 13) + 1; a shunt is offered by the same rule with word 11 and m_Word2.
TEST_F(SampleSiteTest, BothUsersMayAcknowledgeAndShuntEveryAlarm) {
    CLocatorDoc doc;
    Open(doc);
    auto* admin = dynamic_cast<CUserSetup*>(doc.m_Users.Get(samplesite::kAdministrator.m_fullName));
    auto* oper = dynamic_cast<CUserSetup*>(doc.m_Users.Get(samplesite::kOperator.m_fullName));
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(oper, nullptr);
    ASSERT_GT(doc.m_AlarmSites.GetCount(), 0);
    for (const auto& [number, object] : doc.m_AlarmSites) {
        auto* alarm = dynamic_cast<CAlarmSite*>(object);
        ASSERT_NE(alarm, nullptr);
        SCOPED_TRACE(number);
        // The low byte alone counts in word 13: 0x0102 gives 2 + 1 = 3, which admits a user at
        // level 3 but not one at level 4. Word 11 is used whole.
        const int acknowledge = (alarm->GetWord(13) & 0xFF) + 1;
        const int shunt = alarm->GetWord(11) + 1;
        EXPECT_GE(acknowledge, admin->m_Word1);
        EXPECT_GE(acknowledge, oper->m_Word1);
        EXPECT_GE(shunt, admin->m_Word2);
        EXPECT_GE(shunt, oper->m_Word2);
    }
}

TEST_F(SampleSiteTest, ArchiveDumpReadsEachFile) {
    struct Case {
        std::filesystem::path file;
        DataFileKind kind;
        const char* first;
    };
    const Case cases[] = {
        {site.m_userFile, DataFileKind::Users, "m_Users: string-to-object map, 2 entries"},
        {site.m_dataFile, DataFileKind::Iconic, "m_AlarmSites: word-to-object map, 5 entries"},
        {site.m_thirdFile, DataFileKind::NonIconic, "m_Keypads: word-to-object map, 1 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string bytes = ReadBytes(c.file);
        auto dump = DumpDataFile(std::as_bytes(std::span(bytes.data(), bytes.size())), c.kind);
        ASSERT_TRUE(dump.ok()) << dump.error().message;
        // rfind from position 0 tries just the start of the dump, so this is a prefix test: the
        // named collection has to be the first thing printed.
        EXPECT_EQ(dump.value().rfind(c.first, 0), 0u) << dump.value().substr(0, 80);
        // Passwords are not shown.
        EXPECT_EQ(dump.value().find(samplesite::kAdministrator.m_password), std::string::npos);
        EXPECT_EQ(dump.value().find(samplesite::kOperator.m_password), std::string::npos);
    }
}

TEST_F(SampleSiteTest, EveryMapPictureAndTheTitlePictureLoad) {
    CLocatorDoc doc;
    Open(doc);
    for (CPlan* plan : doc.m_MapPlans) {
        SCOPED_TRACE(plan->m_String1);
        // The plan stores a bare file name, which is resolved against the graphics folder; the
        // title picture below lies in the work folder instead.
        auto picture = mor::imaging::LoadPicture(site.m_graphicsFolder / plan->m_String1);
        ASSERT_TRUE(picture.ok()) << picture.error().message;
        EXPECT_EQ(picture.value().GetSize(), CSize(620, 420));
    }
    auto splash = mor::imaging::LoadPicture(site.m_workFolder / "splash.bmp");
    ASSERT_TRUE(splash.ok()) << splash.error().message;
    EXPECT_EQ(splash.value().GetSize(), CSize(800, 600));
}

// An operator reads every icon and every word of a map: no icon stands on a text of its
// picture or on another icon, and each lies wholly on the picture.
TEST_F(SampleSiteTest, NoIconCoversALabelOrAnotherIcon) {
    CLocatorDoc doc;
    Open(doc);
    // The pictures are drawn again here because a Raster keeps the boxes of its texts, which the
    // check needs. The keys are the file names the plans carry in m_String1, so a new map needs
    // its drawing function added to this table.
    const std::map<std::string, samplesite::Raster (*)()> pictures = {
        {"overview.bmp", &samplesite::DrawOverviewMap},
        {"floor1.bmp", &samplesite::DrawGroundFloorMap},
        {"floor2.bmp", &samplesite::DrawFirstFloorMap},
    };
    ASSERT_EQ(doc.m_MapPlans.size(), pictures.size());
    for (CPlan* plan : doc.m_MapPlans) {
        SCOPED_TRACE(plan->m_String2);
        ASSERT_TRUE(pictures.contains(plan->m_String1)) << plan->m_String1;
        const samplesite::Raster picture = pictures.at(plan->m_String1)();
        ASSERT_FALSE(picture.Texts().empty());
        const CRect whole(0, 0, picture.Width(), picture.Height());
        std::vector<const CSite*> placed;
        for (CObject* object : plan->m_SiteList) {
            const auto* site = static_cast<const CSite*>(object);
            const CRect icon = site->GetBoundingRect();
            CRect common;
            EXPECT_FALSE(common.IntersectRect(icon, whole) && common != icon)
                << site->m_String3 << " runs off the picture";
            for (const samplesite::Raster::Box& text : picture.Texts()) {
                // Rectangles that merely share an edge do not intersect: an icon ending at x = 40
                // may stand beside a text starting at 40, but a text at the same height starting
                // at 39 would be covered.
                EXPECT_FALSE(
                    common.IntersectRect(icon, CRect(text.left, text.top, text.right, text.bottom)))
                    << site->m_String3 << " at (" << site->m_Location.x << ", "
                    << site->m_Location.y << ") covers the text at (" << text.left << ", "
                    << text.top << ")";
            }
            // placed holds the icons already handled on this map, and the current one joins it
            // after the loop, so each pair is compared once and no icon with itself.
            for (const CSite* other : placed) {
                EXPECT_FALSE(common.IntersectRect(icon, other->GetBoundingRect()))
                    << site->m_String3 << " stands on " << other->m_String3;
            }
            placed.push_back(site);
        }
        EXPECT_GT(placed.size(), 2u);
    }
}

TEST_F(SampleSiteTest, ASecondRunLeavesTheSiteAloneUnlessForced) {
    // This text is no readable archive, so the Open after the forced run can succeed only if the
    // third file was written anew.
    WriteBytes(site.m_thirdFile, "edited by hand");
    auto again = samplesite::WriteSampleSite({.m_driveRoot = root.path()});
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.error().message.find("--force"), std::string::npos);
    EXPECT_EQ(ReadBytes(site.m_thirdFile), "edited by hand");

    auto forced = samplesite::WriteSampleSite({.m_driveRoot = root.path(), .m_force = true});
    ASSERT_TRUE(forced.ok()) << forced.error().message;
    CLocatorDoc doc;
    Open(doc);
    EXPECT_EQ(doc.m_Responses.GetSize(), 5);
}

// A relative drive root is taken from the current folder once: the files land there, and the
// site reads back from wherever the console is started.
TEST(SampleSiteRoot, ARelativeRootIsMadeAbsolute) {
    mor::afx::test::EnsureQtApp();
    ScopedTempDir dir;
    std::filesystem::create_directories(dir / "work");
    // Puts the current folder back when the test ends, also when an ASSERT leaves early. It has to
    // be declared after dir and before the folder is changed: that way it saves the right folder,
    // and its destructor runs before dir's, so the process is out of the temporary folder when
    // that goes.
    struct CurrentFolder {
        std::filesystem::path m_saved = std::filesystem::current_path();
        ~CurrentFolder() { std::filesystem::current_path(m_saved); }
    } restore;
    std::filesystem::current_path(dir / "work");

    auto written = samplesite::WriteSampleSite({.m_driveRoot = "../drives"});

    ASSERT_TRUE(written.ok()) << written.error().message;
    // canonical resolves symbolic links in the temporary path, since the current folder may be
    // reported in resolved form. It needs an existing path, so it is applied to dir and "drives"
    // is appended afterwards.
    const std::filesystem::path root = std::filesystem::canonical(dir.path()) / "drives";
    EXPECT_EQ(written.value().m_dataFile, root / "c/korvan32/data/kor.2nd");
    EXPECT_TRUE(std::filesystem::exists(root / "c/korvan32/data/kor.2nd"));
    // "../drives" was given from work, so the files belong beside that folder and not in it.
    EXPECT_FALSE(std::filesystem::exists(dir / "work" / "drives"));

    std::filesystem::current_path(dir / "drives");
    ScriptedPrompts prompts;
    CLocatorDoc doc;
    doc.m_strUserFile = written.value().m_userFile.string();
    doc.m_str3rdFile = written.value().m_thirdFile.string();
    ASSERT_TRUE(doc.OnOpenDocument(written.value().m_dataFile.string()));
    EXPECT_TRUE(prompts.Texts().empty());
    EXPECT_EQ(doc.m_MapPlans.size(), 3u);
}

// Without --force nothing of a site there already is replaced, its pictures included.
TEST(SampleSiteRoot, ExistingPicturesAreLeftAloneUnlessForced) {
    struct Case {
        const char* name;
        const char* file; // below the drive root
    };
    const Case cases[] = {
        {"a map picture", "c/korvan32/graphics/floor1.bmp"},
        {"the title picture", "c/korvan32/splash.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, holding one picture and nothing else, so the refusal can come
        // from that file alone.
        ScopedTempDir root;
        std::filesystem::create_directories((root.path() / c.file).parent_path());
        WriteBytes(root.path() / c.file, "the site's own picture");

        auto again = samplesite::WriteSampleSite({.m_driveRoot = root.path()});

        ASSERT_FALSE(again.ok());
        EXPECT_NE(again.error().message.find("--force"), std::string::npos);
        EXPECT_EQ(ReadBytes(root.path() / c.file), "the site's own picture");
        // The refusal comes before the data folder is made, so a refused run does not leave new
        // data files beside the old picture.
        EXPECT_FALSE(std::filesystem::exists(root.path() / "c/korvan32/data"));
    }
}

} // namespace
