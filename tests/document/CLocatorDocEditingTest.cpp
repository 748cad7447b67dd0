// Programming mode's edits of the current map: placing beside other icons, finding the icon
// under the mouse, deleting a site with what refers to it, moving and renumbering; each edit
// checked in the document and in the files read back.

#include "document/CLocatorDocTest.h"

#include <string>
#include <vector>

namespace {

using namespace doctest;

// Fixture for edits made on the current map. SetUp starts from the filled document with Lobby
// shown; ShowHall swaps in a map with chosen icon positions. Listed and m_pCurrentList refer to
// whichever map was shown last, so a test that edits through them has to show its map first.
class EditingDocTest : public FilledDocTest {
protected:
    void SetUp() override {
        FilledDocTest::SetUp();
        ShowMap("Lobby");
    }

    void ShowMap(const std::string& name) {
        // m_pCurrentMap is replaced before the call, so SetCurrentMap runs with the pointer
        // already on the new map. After ShowHall has freed an earlier Hall, the old value would
        // point to deleted memory.
        m_doc.m_pCurrentMap = Plan(m_doc, name);
        m_doc.SetCurrentMap(m_doc.m_pCurrentMap);
    }

    // Null when no map is filed under the name; the tests use that to prove a map was deleted.
    static CPlan* Plan(const CLocatorDoc& doc, const std::string& name) {
        return dynamic_cast<CPlan*>(doc.m_Plans.Get(name));
    }

    // A map "Hall" of plain icons at `places`, made current.
    void ShowHall(const std::vector<CPoint>& places) {
        auto* hall = new CPlan(CPoint(0, 0), "", 0, 0, "Hall", "", "", 0, 0, 13);
        for (CPoint place : places) {
            hall->m_SiteList.AddTail(new CSite(place, "", 75, 0, "", "", "", 0, 0, 17));
        }
        // A test may call this several times, once per case. The former Hall's icons are deleted
        // one by one and then the map itself, before SetAt overwrites the only entry that leads to
        // them.
        if (auto* former = Plan(m_doc, "Hall")) {
            for (CObject* icon : former->m_SiteList) {
                delete icon;
            }
            delete former;
        }
        m_doc.m_Plans.SetAt("Hall", hall);
        ShowMap("Hall");
    }

    // Counts from the head of the current list, in the order the icons were added, so index 1 is
    // the second place given to ShowHall. An index past the end gives null.
    CSite* Listed(size_t index) const {
        size_t i = 0;
        for (CObject* object : *m_doc.m_pCurrentList) {
            if (i++ == index) {
                return dynamic_cast<CSite*>(object);
            }
        }
        return nullptr;
    }

    // Keeps the order in which the map iterates. The tests compare whole vectors, so a missing
    // number, an extra one or a different order fails.
    static std::vector<uint16_t> Keys(const CMapWordToOb& map) {
        std::vector<uint16_t> keys;
        for (const auto& entry : map) {
            keys.push_back(entry.first);
        }
        return keys;
    }
};

// The point goes in by reference and comes back adjusted, so the result and the final position are
// checked separately.
TEST_F(EditingDocTest, APlacedIconSlidesBesideTheOneItTouchesOrIsRefused) {
    struct Case {
        const char* name;
        std::vector<CPoint> icons;
        CPoint point;
        CSize size;
        int refused;
        // Compared on refusal too: a refused point may come back unchanged or already shifted.
        CPoint placed;
    };
    // With 24 px icons, a point at 120 overlaps the icon at 100 by 4 px and slides to 100 + 24 =
    // 124; from the left it goes to 100 - 24 = 76. The larger offset picks the axis: (118, 104) is
    // 18 across and 4 down, so it goes beside and takes row 100. The 40 px picture goes to 100 -
    // 40 = 60 but keeps row 104. In the neighbour case the slide to 124 lands on the second icon,
    // so the call refuses, yet the point stays shifted.
    const Case cases[] = {
        {"5 px right: deep overlap", {{100, 100}}, {105, 100}, {24, 24}, 1, {105, 100}},
        {"20 px right: beside it", {{100, 100}}, {120, 100}, {24, 24}, 0, {124, 100}},
        {"20 px left: beside it", {{100, 100}}, {80, 100}, {24, 24}, 0, {76, 100}},
        {"a little low: same row", {{100, 100}}, {118, 104}, {24, 24}, 0, {124, 100}},
        {"below and aside: same column", {{100, 100}}, {108, 118}, {24, 24}, 0, {100, 124}},
        {"a big picture keeps its row", {{100, 100}}, {70, 104}, {40, 40}, 0, {60, 104}},
        {"far away", {{100, 100}}, {200, 200}, {24, 24}, 0, {200, 200}},
        {"shifted onto a neighbour", {{100, 100}, {124, 100}}, {120, 100}, {24, 24}, 1, {124, 100}},
        {"no icons", {}, {100, 100}, {24, 24}, 0, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowHall(c.icons);
        CPoint point = c.point;
        EXPECT_EQ(m_doc.AdjustPlacement(point, c.size), c.refused);
        EXPECT_EQ(point, c.placed);
    }
}

TEST_F(EditingDocTest, AMovedIconSkipsItselfAndSnapsToRowOrColumn) {
    struct Case {
        const char* name;
        CPoint point;
        int refused;
        CPoint placed;
    };
    // Icon 0 stays at (100, 100); icon 1, at (300, 300), is moved.
    const Case cases[] = {
        {"13 px off: deep overlap", {113, 100}, 1, {113, 100}},
        {"onto its own place", {300, 305}, 0, {300, 305}},
        {"16 px right, 8 low: same row", {116, 108}, 0, {124, 100}},
        {"8 px left, 20 up: same column", {92, 80}, 0, {100, 76}},
        {"14 px off: below it", {114, 114}, 0, {114, 124}},
    };
    // One map serves every case because AdjustMove changes only the local point; icon 1 has to
    // stay at (300, 300) for the own-place case to mean anything.
    ShowHall({{100, 100}, {300, 300}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPoint point = c.point;
        EXPECT_EQ(m_doc.AdjustMove(point, Listed(1)), c.refused);
        EXPECT_EQ(point, c.placed);
    }
}

TEST_F(EditingDocTest, TheMouseFindsTheIconDrawnLastAndOnlyASelectableOne) {
    ShowHall({{100, 100}, {110, 100}});
    // The icon that leaves the monitor screen lies on top but is never picked.
    m_doc.m_pCurrentList->AddTail(
        new CMonitorSite(CPoint(112, 100), "Main\tMonitor", 95, 1, "", "", "", 0, 0, 1));
    struct Case {
        CPoint point;
        int found; // index in the list, -1 none
    };
    // The icons span x 100 to 123 and 110 to 133. At 115 both match and the later one wins, at 105
    // only the first does, and 133 is the last column of the second. The monitor icon from 112
    // also covers 115 and 133, yet must not be returned there.
    const Case cases[] = {
        {{115, 110}, 1}, {{105, 110}, 0}, {{133, 110}, 1}, {{140, 110}, -1}, {{99, 110}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(m_doc.FindSiteAt(c.point, false), c.found < 0 ? nullptr : Listed(c.found));
    }
    // With true as the second argument the same point yields the monitor icon, so the flag alone
    // decides whether it can be found.
    EXPECT_EQ(m_doc.FindSiteAt(CPoint(115, 110), true), Listed(2));
}

TEST_F(EditingDocTest, DeletingASiteTakesItOutOfEverythingThatFilesIt) {
    auto* aux = dynamic_cast<CAuxSite*>(m_doc.m_AuxSites.Get(7));
    ASSERT_NE(aux, nullptr);
    aux->SetWord(12, 7); // status contact: alarm 11
    aux->SetWord(4, 2);  // access contact: alarm 3
    // The words were set directly on the site, so the index from alarms to sites has to be rebuilt
    // from them; otherwise the later check that it is empty would prove nothing.
    m_doc.RebuildAlarmToAuxSite();
    m_doc.m_pCurrentAuxSite = aux;
    // Camera 3 is made the live one, so deleting it must also ask for the video to be hidden and
    // clear this pointer, which would otherwise refer to a freed object.
    m_doc.m_pLiveCamera = dynamic_cast<CBaseCameraSite*>(m_doc.m_Cameras.Get(3));

    const CLocatorDoc::SiteDeletion camera = m_doc.DeleteSite(m_doc.m_pLiveCamera);
    EXPECT_TRUE(camera.deleted);
    EXPECT_TRUE(camera.hideVideo);
    EXPECT_EQ(m_doc.m_pLiveCamera, nullptr);
    EXPECT_EQ(Keys(m_doc.m_Cameras), (std::vector<uint16_t>{4}));
    EXPECT_TRUE(m_doc.IsModified());

    const CLocatorDoc::SiteDeletion site = m_doc.DeleteSite(aux);
    EXPECT_EQ(site.statusContactAlarm, 11);
    EXPECT_EQ(m_doc.m_pCurrentAuxSite, nullptr);
    EXPECT_TRUE(m_doc.m_AuxSites.IsEmpty());
    EXPECT_TRUE(m_doc.m_AlarmToAuxSite.empty());

    const CLocatorDoc::SiteDeletion alarm = m_doc.DeleteSite(
        m_doc.m_AlarmSites.Get(5) ? dynamic_cast<CSite*>(m_doc.m_AlarmSites.Get(5)) : nullptr);
    EXPECT_EQ(alarm.resetAlarm, 5);
    EXPECT_EQ(m_doc.m_AlarmSites.Get(5), nullptr);

    // The icon that leaves the monitor screen is never deleted.
    CSite* leave = nullptr;
    for (CObject* object : *m_doc.m_pCurrentList) {
        if (auto* listed = dynamic_cast<CSite*>(object); listed && listed->m_Word1 == 95) {
            leave = listed;
        }
    }
    ASSERT_NE(leave, nullptr);
    EXPECT_FALSE(m_doc.DeleteSite(leave).deleted);

    // What remains on the map after the three deletions, in list order; the refused fourth must
    // not change it.
    EXPECT_EQ(ListOf(m_doc, "Lobby"),
              (std::vector<std::string>{"2:3", "3:0", "4:4", "1:1", "17:0"}));
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    CLocatorDoc saved;
    // Reading into a second document shows that the deletions reached the files and not just the
    // memory of the first.
    Reload(saved);
    EXPECT_EQ(ListOf(saved, "Lobby"), ListOf(m_doc, "Lobby"));
    EXPECT_EQ(Keys(saved.m_Cameras), (std::vector<uint16_t>{4}));
    EXPECT_TRUE(saved.m_AuxSites.IsEmpty());
    EXPECT_EQ(saved.m_AlarmSites.Get(5), nullptr);
}

TEST_F(EditingDocTest, ADeletedRecordersCamerasAreUnlinkedAtOnce) {
    auto* camera = dynamic_cast<CBaseCameraSite*>(m_doc.m_Cameras.Get(3));
    auto* dome = dynamic_cast<CBaseCameraSite*>(m_doc.m_Cameras.Get(4));
    ASSERT_NE(camera->m_pRecorder, nullptr);
    ASSERT_NE(dome->m_pRecorder, nullptr);
    // Cameras 3 and 4 share this recorder. Both must lose the pointer, which would dangle, and the
    // number, where -1 means no recorder.
    EXPECT_TRUE(m_doc.DeleteSite(camera->m_pRecorder).deleted);
    for (CBaseCameraSite* linked : {camera, dome}) {
        EXPECT_EQ(linked->m_pRecorder, nullptr);
        EXPECT_EQ(linked->m_nRecorder, -1);
    }
    EXPECT_TRUE(m_doc.m_Recorders.empty());
}

TEST_F(EditingDocTest, MonitorsAndMapsAreDeletedByTheirOwnRules) {
    // The computer's display monitor, on a map and on the monitor screen.
    ShowHall({});
    auto* display = new CMonitorSite(CPoint(10, 10), "Wall\tMonitor", 102, 1, "", "", "", 0, 0, 1);
    // The new object is put only on the map's list, yet deleting it must also take one entry off
    // the monitor screen.
    m_doc.m_pCurrentList->AddTail(display);
    const size_t screen = m_doc.m_MonitorScreen.GetCount();
    EXPECT_TRUE(m_doc.DeleteSite(display).displayMonitor);
    EXPECT_EQ(m_doc.m_MonitorScreen.GetCount(), screen - 1);
    EXPECT_TRUE(m_doc.m_pCurrentList->IsEmpty());

    // A map with icons stays and is shown; an empty one goes.
    EXPECT_FALSE(m_doc.DeleteSite(Plan(m_doc, "Yard")).deleted);
    ASSERT_FALSE(m_prompts.Messages().empty());
    EXPECT_EQ(m_prompts.Messages().back().text, "First Delete The Existing Icons On The Map");
    EXPECT_EQ(m_doc.m_pCurrentMap, Plan(m_doc, "Yard"));
    EXPECT_NE(Plan(m_doc, "Yard"), nullptr);
    ShowMap("Lobby");
    // Hall became empty when the display monitor was deleted above, and Lobby is now the current
    // map, so nothing holds it back.
    EXPECT_TRUE(m_doc.DeleteSite(Plan(m_doc, "Hall")).deleted);
    EXPECT_EQ(Plan(m_doc, "Hall"), nullptr);
}

TEST_F(EditingDocTest, AMoveIsSavedAndLeavesOtherChangesMarked) {
    auto* camera = dynamic_cast<CSite*>(m_doc.m_Cameras.Get(3));
    m_doc.SetModifiedFlag(TRUE); // a change elsewhere, not yet saved
    // No Save call follows: the new position must be on disk once MoveSite returns. That write
    // must not clear the modified mark, because the change made elsewhere is still unsaved.
    m_doc.MoveSite(camera, CPoint(150, 160));
    EXPECT_TRUE(m_doc.IsModified());
    CLocatorDoc saved;
    Reload(saved);
    EXPECT_EQ(dynamic_cast<CSite*>(saved.m_Cameras.Get(3))->m_Location, CPoint(150, 160));

    // A placement leaves the mark as it was too.
    ASSERT_NE(m_doc.CreateSiteObject(CPoint(300, 300), "", 17, 75, 0, "Lobby", "", 0), nullptr);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(EditingDocTest, ACameraRenumberedIsFiledAndSavedUnderItsNewNumber) {
    auto* camera = dynamic_cast<CBaseCameraSite*>(m_doc.m_Cameras.Get(3));
    struct Case {
        uint16_t number;
        bool taken;
    };
    // 4 belongs to the other camera and 512 is refused although no camera has it. After both
    // refusals the camera is still number 3, and only 40 is taken.
    const Case cases[] = {{4, false}, {512, false}, {40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(m_doc.RenumberCamera(camera, c.number), c.taken);
    }
    EXPECT_EQ(camera->m_Word2, 40);
    EXPECT_EQ(Keys(m_doc.m_Cameras), (std::vector<uint16_t>{4, 40}));
    EXPECT_NE(camera->m_pRecorder, nullptr);
    CLocatorDoc saved;
    Reload(saved);
    EXPECT_EQ(Keys(saved.m_Cameras), (std::vector<uint16_t>{4, 40}));
    // The camera read back under 40 still names its map, so renumbering changes the key and the
    // number but not where the camera stands.
    EXPECT_EQ(dynamic_cast<CSite*>(saved.m_Cameras.Get(40))->m_String2, "Lobby");
}

} // namespace

namespace {

TEST_F(EditingDocTest, ADeletedAlarmContactStaysOutOfItsGroupsAfterARestart) {
    // Two groups hold contact 7, so removing it from just the first one found would fail. Contact
    // 5 is the control that must survive in both.
    for (uint16_t group : {2, 5}) {
        auto* members = new CMapStringToString;
        members->SetAt("-1", "Group");
        members->SetAt("7", "7");
        members->SetAt("5", "5");
        m_doc.m_ScheduleGroups.SetAt(group, members);
    }
    auto* contact = new CAlarmSite(CPoint(300, 40), "Alarm", 49, 7, "Lobby", "", "", 0, 0, 14);
    m_doc.m_AlarmSites.SetAt(7, contact);
    m_doc.m_pCurrentList->AddTail(contact);
    // Saved before the deletion, so the files really contain contact 7. There is no save
    // afterwards; the reload therefore checks what DeleteAlarmContact itself wrote, for the
    // contact and for its groups.
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));

    EXPECT_EQ(m_doc.DeleteAlarmContact(contact).resetAlarm, 7);
    CLocatorDoc restarted;
    Reload(restarted);
    EXPECT_EQ(restarted.m_AlarmSites.Get(7), nullptr);
    for (uint16_t group : {2, 5}) {
        SCOPED_TRACE(group);
        const auto* members =
            dynamic_cast<const CMapStringToString*>(restarted.m_ScheduleGroups.Get(group));
        ASSERT_NE(members, nullptr);
        std::string value;
        EXPECT_FALSE(members->Lookup("7", value));
        EXPECT_TRUE(members->Lookup("5", value));
    }
}

} // namespace

namespace {

TEST_F(EditingDocTest, ASiteOfAnotherMapLeavesThatMapsListToo) {
    ASSERT_EQ(ListOf(m_doc, "Yard"), (std::vector<std::string>{"9:4"}));
    // Lobby is the current map while camera 4 stands on Yard, so clearing only m_pCurrentList
    // would leave Yard's list pointing to a deleted camera.
    EXPECT_TRUE(m_doc.DeleteSite(dynamic_cast<CSite*>(m_doc.m_Cameras.Get(4))).deleted);
    EXPECT_TRUE(ListOf(m_doc, "Yard").empty());
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    CLocatorDoc saved;
    Reload(saved);
    EXPECT_TRUE(ListOf(saved, "Yard").empty());
    EXPECT_EQ(Keys(saved.m_Cameras), (std::vector<uint16_t>{3}));
}

} // namespace
