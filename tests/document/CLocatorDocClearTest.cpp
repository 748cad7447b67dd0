// Clearing the document deletes every object it owns exactly once: shared sites through their
// document map, a map's own sites through its list, and whatever lies outside the key ranges.
// The count of live objects shows one left behind; AddressSanitizer a second delete.

#include "document/CLocatorDocTest.h"

using namespace doctest;

namespace {

TEST(LocatorDocClear, DocumentOfEveryKindIsCleared) {
    CLocatorDoc doc;
    FillEveryKind(doc);
    auto* lobby = dynamic_cast<CPlan*>(doc.m_Plans.Get("Lobby"));
    ASSERT_NE(lobby, nullptr);
    doc.m_pCurrentMap = lobby;
    doc.m_pCurrentList = &lobby->m_SiteList;
    doc.m_pLiveCamera = dynamic_cast<CBaseCameraSite*>(doc.m_Cameras.Get(3));
    doc.m_pCurrentAuxSite = dynamic_cast<CAuxSite*>(doc.m_AuxSites.Get(7));
    doc.m_pCurrentUser = dynamic_cast<CUserSetup*>(doc.m_Users.Get("Ann Lee"));
    doc.m_pCurrentButtons = &doc.m_pCurrentAuxSite->m_Buttons;
    doc.m_AlarmToAuxSite[4] = doc.m_pCurrentAuxSite;

    doc.DeleteContents();

    EXPECT_TRUE(doc.m_AlarmSites.IsEmpty());
    EXPECT_TRUE(doc.m_OffMapAlarms.IsEmpty());
    EXPECT_TRUE(doc.m_Plans.IsEmpty());
    EXPECT_TRUE(doc.m_Cameras.IsEmpty());
    EXPECT_TRUE(doc.m_AuxSites.IsEmpty());
    EXPECT_TRUE(doc.m_MonitorScreen.IsEmpty());
    EXPECT_TRUE(doc.m_Switchers.IsEmpty());
    EXPECT_TRUE(doc.m_Keypads.IsEmpty());
    EXPECT_TRUE(doc.m_Schedules.IsEmpty());
    EXPECT_TRUE(doc.m_ScheduleGroups.IsEmpty());
    EXPECT_TRUE(doc.m_CameraTitles.IsEmpty());
    EXPECT_TRUE(doc.m_Responses.IsEmpty());
    EXPECT_TRUE(doc.m_FunctionNames.IsEmpty());
    EXPECT_TRUE(doc.m_Macros.IsEmpty());
    EXPECT_TRUE(doc.m_Users.IsEmpty());
    EXPECT_TRUE(doc.m_Recorders.empty());
    EXPECT_TRUE(doc.m_MapPlans.empty());
    EXPECT_TRUE(doc.m_AlarmToAuxSite.empty());
    // Nothing points at the deleted objects.
    EXPECT_EQ(doc.m_pCurrentMap, nullptr);
    EXPECT_EQ(doc.m_pCurrentList, nullptr);
    EXPECT_EQ(doc.m_pLiveCamera, nullptr);
    EXPECT_EQ(doc.m_pCurrentAuxSite, nullptr);
    EXPECT_EQ(doc.m_pCurrentUser, nullptr);
    EXPECT_EQ(doc.m_pCurrentButtons, nullptr);
    // An emptied document is not saved over the files.
    EXPECT_FALSE(doc.IsFileWhole(DataFileKind::Users));
    EXPECT_FALSE(doc.IsFileWhole(DataFileKind::Iconic));
    EXPECT_FALSE(doc.IsFileWhole(DataFileKind::NonIconic));

    doc.DeleteContents(); // a second clear finds nothing
}

TEST(LocatorDocClear, SharedAndStrayObjectsAreDeletedOnce) {
    CLocatorDoc doc;
    const long empty = CObject::LiveObjects();
    FillEveryKind(doc);
    auto* lobby = dynamic_cast<CPlan*>(doc.m_Plans.Get("Lobby"));
    auto* yard = dynamic_cast<CPlan*>(doc.m_Plans.Get("Yard"));
    ASSERT_TRUE(lobby && yard);

    // A map icon on two maps.
    auto* link = new CMapIcon(CPoint(1, 1), "Map Link", 91, 0, "Lobby", "Yard", "", 0, 0, 3);
    lobby->m_SiteList.AddTail(link);
    yard->m_SiteList.AddTail(link);
    // A camera that carries the recorder icon code, in its map's list and in m_Cameras.
    auto* oddCamera =
        new CFixedCmraSite(CPoint(2, 2), "Fixed Camera", 79, 9, "Yard", "", "", 0, 0, 5);
    yard->m_SiteList.AddTail(oddCamera);
    doc.m_Cameras.SetAt(9, oddCamera);
    // Alarm numbers past the walked range, one also on a map.
    auto* farAlarm = new CAlarmSite(CPoint(3, 3), "Alarm", 49, 5000, "Yard", "", "", 0, 0, 14);
    doc.m_AlarmSites.SetAt(5000, farAlarm);
    yard->m_SiteList.AddTail(farAlarm);
    doc.m_OffMapAlarms.SetAt(60000, new CAlarmSite);
    // An alarm site on a map that no document map holds.
    yard->m_SiteList.AddTail(
        new CAlarmSite(CPoint(4, 4), "Alarm", 49, 8, "Yard", "", "", 0, 0, 14));
    // A camera and an auxiliary site past 511, a switcher and a keypad past 65.
    doc.m_Cameras.SetAt(700, new CPTZCmraSite);
    doc.m_AuxSites.SetAt(600, new CAuxSite);
    doc.m_Switchers.SetAt(80, new CSwitcher);
    doc.m_Keypads.SetAt(70, new CKeypad);
    // One user under two names.
    doc.m_Users.SetAt("Ann", doc.m_Users.Get("Ann Lee"));
    // A schedule under a key past the range, one shared by two owners, and an owner past 4000.
    auto* schedules = dynamic_cast<CMapWordToOb*>(doc.m_Schedules.Get(0));
    ASSERT_NE(schedules, nullptr);
    schedules->SetAt(40000, new CTimeofDaySchedule);
    dynamic_cast<CMapWordToOb*>(doc.m_Schedules.Get(1003))->SetAt(5, schedules->Get(1));
    auto* farOwner = new CMapWordToOb;
    farOwner->SetAt(1, new CTimeofDaySchedule);
    doc.m_Schedules.SetAt(9000, farOwner);
    doc.m_ScheduleGroups.SetAt(5000, new CMapStringToString);
    // A recorder left only in the recorder array, as the login leaves one whose map it drops.
    doc.m_Recorders.push_back(new CVorn(CPoint(5, 5), "Vorn", 79, 8, "Gone", "", "", 0, 0, 2));

    doc.DeleteContents();

    EXPECT_TRUE(doc.m_Plans.IsEmpty());
    EXPECT_TRUE(doc.m_Recorders.empty());
    EXPECT_EQ(CObject::LiveObjects(), empty);
}

TEST(LocatorDocClear, DestroyingTheDocumentFreesEverything) {
    const long before = CObject::LiveObjects();
    auto* doc = new CLocatorDoc;
    FillEveryKind(*doc);
    // Maps, sites, buttons, menu entries, users, keypads, schedules and their maps, and the
    // collections inside them.
    ASSERT_GT(CObject::LiveObjects() - before, 40);
    delete doc;
    EXPECT_EQ(CObject::LiveObjects(), before);
}

} // namespace
