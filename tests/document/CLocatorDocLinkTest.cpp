// Cameras and recorders: the links restored after a read by recorder number and input, the
// link marker written back, and recorder inputs from a damaged file.

#include "document/CLocatorDocTest.h"

#include <map>
#include <string>

using namespace doctest;

namespace {

// The iconic file of map "P" listing recorder 3 and fixed cameras 1, 2 and 4, each camera
// filed in m_Cameras too. Each link is the camera's three link ints: marker, recorder number,
// recorder input.
std::string CamerasFile(const std::string& link1, const std::string& link2,
                        const std::string& link4) {
    return "0000 0000"                                    // no alarm sites
           "0100 01 50"                                   // m_Plans: one, key "P"
           "FFFF 0100 0500 43506C616E"                    // class 1 CPlan: map 2
           "00000000 00000000 00 01 50 00 00"             //   x, y, strings ("P" its name)
           "0000 0000 0000 0000 0D"                       //   words, tag 13
           "0400"                                         //   its list: four sites
           "FFFF 0100 0500 43566F726E"                    //   class 3 CVorn: recorder 4
           "00000000 00000000 00 00 00 00"                //     x, y, strings
           "4F00 0300 0000 0000 02"                       //     icon 79, recorder 3, tag 2
           "FFFF 0200 0E00 43466978656443 6D726153697465" // class 5 CFixedCmraSite: camera 6
           "00000000 00000000 00 00 00 00"                //     x, y, strings
           "2000 0100 0000 0000 05" +                     //     icon 32, camera 1, tag 5
           link1 +                                        //     its link
           "0000 0000"                                    //     its words
           "0580"                                         //   camera 7 of class 5
           "00000000 00000000 00 00 00 00 2000 0200 0000 0000 05" + // camera 2
           link2 +
           "0000 0000"
           "0580"                                                   //   camera 8 of class 5
           "00000000 00000000 00 00 00 00 2000 0400 0000 0000 05" + // camera 4
           link4 +
           "0000 0000"
           "0300 0100 0600 0200 0700 0400 0800" // m_Cameras: 1, 2, 4 as listed
           "0000 0000 0000";                    // aux sites, monitors, switchers
}

constexpr const char* kUnlinked = "00000000 FFFFFFFF 00000000"; // marker 0, -1, input 0
constexpr const char* kRecorder3Input2 = "01000000 03000000 02000000";

CBaseCameraSite* Camera(CLocatorDoc& doc, uint16_t number) {
    return dynamic_cast<CBaseCameraSite*>(doc.m_Cameras.Get(number));
}

TEST_F(DocTest, SecondCameraOnATakenInputAndCameraWithoutRecorderReadUnlinked) {
    ASSERT_TRUE(OpenFiles(kNoUsers,
                          CamerasFile(kRecorder3Input2, kRecorder3Input2,
                                      "01000000 09000000 01000000"), // recorder 9: none
                          kEmptyNonIconic));
    ASSERT_EQ(m_doc.m_Recorders.size(), 1u);
    CVorn* recorder = m_doc.m_Recorders[0];

    CBaseCameraSite* first = Camera(m_doc, 1);
    CBaseCameraSite* second = Camera(m_doc, 2);
    CBaseCameraSite* orphan = Camera(m_doc, 4);
    ASSERT_TRUE(first && second && orphan);
    EXPECT_EQ(first->GetRecorder(), recorder);
    EXPECT_EQ(first->m_nRecorder, 3);
    EXPECT_EQ(first->m_nRecorderInput, 2);
    ASSERT_EQ(recorder->m_LinkedCameras.size(), 3u);
    EXPECT_EQ(recorder->m_LinkedCameras[2], first);
    EXPECT_EQ(recorder->m_LinkedCameras[0], nullptr);
    EXPECT_EQ(recorder->m_LinkedCameras[1], nullptr);
    for (CBaseCameraSite* camera : {second, orphan}) {
        EXPECT_EQ(camera->GetRecorder(), nullptr);
        EXPECT_EQ(camera->m_nRecorder, -1);
    }
    // The input itself is kept; an unlinked camera writes it as 0 with marker 0.
    EXPECT_EQ(second->m_nRecorderInput, 2);

    ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
    EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)),
              HexOf(Bytes(CamerasFile(kRecorder3Input2, kUnlinked, kUnlinked))));
}

// A recorder input indexes the recorder's camera array. One the reader control cannot show
// (past 256, or negative: from an older console or a damaged file) is kept as stored and
// written back by a save, but links nothing and makes no slot.
struct InputCase {
    const char* name;
    const char* link4;
    bool linked;
    size_t arraySize;
    int32_t input;
};

const InputCase kInputCases[] = {
    {"highest input the console shows", "01000000 03000000 00010000", true, 257, 256},
    {"one past it", "01000000 03000000 01010000", false, 3, 257},
    {"largest 32-bit input", "01000000 03000000 FFFFFF7F", false, 3, 0x7FFFFFFF},
    {"negative input", "01000000 03000000 FFFFFFFF", false, 3, -1},
};

TEST_F(DocTest, RecorderInputOutOfRangeIsKeptButNeverIndexed) {
    for (const InputCase& c : kInputCases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        const std::string file = CamerasFile(kRecorder3Input2, kUnlinked, c.link4);
        ASSERT_TRUE(OpenFiles(kNoUsers, file, kEmptyNonIconic));
        ASSERT_EQ(m_doc.m_Recorders.size(), 1u);
        CBaseCameraSite* camera = Camera(m_doc, 4);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetRecorder() != nullptr, c.linked);
        EXPECT_EQ(camera->m_nRecorder, 3);
        EXPECT_EQ(camera->m_nRecorderInput, c.input);
        EXPECT_EQ(m_doc.m_Recorders[0]->m_LinkedCameras.size(), c.arraySize);
        EXPECT_EQ(Camera(m_doc, 1)->m_nRecorder, 3); // the others keep their links
        EXPECT_TRUE(m_doc.Repairs().empty());

        // A save writes every link back as it was read.
        ASSERT_TRUE(Save(CLocatorDoc::SaveIconic, DataFileKind::Iconic));
        EXPECT_EQ(HexOf(Read(DataFileKind::Iconic)), HexOf(Bytes(file)));
    }
}

// A camera given its recorder and input (as the camera dialog does) but not linked yet is
// written inside its map's list, before m_Cameras: the save links it first, so it keeps
// both.
TEST_F(DocTest, CameraNotLinkedYetKeepsItsRecorderThroughASave) {
    ASSERT_TRUE(m_doc.OnNewDocument());
    auto* plan = new CPlan(CPoint(0, 0), "p.bmp", 0, 0, "P", "", "", 0, 0, 13);
    m_doc.m_Plans.SetAt("P", plan);
    auto* recorder = new CVorn(CPoint(0, 0), "Vorn", 79, 3, "P", "", "", 0, 0, 2);
    plan->m_SiteList.AddTail(recorder);
    auto* camera = new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 1, "P", "", "", 0, 0, 5);
    camera->m_nRecorder = 3;
    camera->m_nRecorderInput = 1;
    plan->m_SiteList.AddTail(camera);
    m_doc.m_Cameras.SetAt(1, camera);
    ASSERT_EQ(camera->GetRecorder(), nullptr); // neither the list nor the camera relinked

    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    EXPECT_TRUE(m_prompts.Texts().empty());

    CLocatorDoc copy;
    copy.m_strUserFile = Path(DataFileKind::Users);
    copy.m_str3rdFile = Path(DataFileKind::NonIconic);
    ASSERT_TRUE(copy.OnOpenDocument(Path(DataFileKind::Iconic)));
    CBaseCameraSite* read = Camera(copy, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_nRecorder, 3);
    EXPECT_EQ(read->m_nRecorderInput, 1);
    ASSERT_EQ(copy.m_Recorders.size(), 1u);
    EXPECT_EQ(read->GetRecorder(), copy.m_Recorders[0]);
}

TEST(LocatorDocLinks, RelinkingForgetsLinksToRecordersNoLongerListed) {
    CLocatorDoc doc;
    auto* plan = new CPlan(CPoint(0, 0), "", 0, 0, "P", "", "", 0, 0, 13);
    auto* recorder = new CVorn(CPoint(0, 0), "Vorn", 79, 3, "P", "", "", 0, 0, 2);
    plan->m_SiteList.AddTail(recorder);
    plan->m_SiteList.RebuildRecorders();
    doc.m_Plans.SetAt("P", plan);
    auto* camera = new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 1, "P", "", "", 0, 0, 5);
    camera->m_nRecorder = 3;
    camera->m_nRecorderInput = 1;
    doc.m_Cameras.SetAt(1, camera);
    doc.RebuildPlanArrays();
    doc.RelinkCameras();
    ASSERT_EQ(camera->GetRecorder(), recorder);

    // The recorder's number changes: relinking drops the camera's link.
    recorder->m_Word2 = 5;
    doc.RelinkCameras();
    EXPECT_EQ(camera->GetRecorder(), nullptr);
    EXPECT_EQ(camera->m_nRecorder, -1);
    EXPECT_TRUE(recorder->m_LinkedCameras.empty());
}

TEST_F(DocTest, AnAuxiliarySiteWithAContactIsTheAccessSiteOfItsPointOnceRead) {
    ASSERT_TRUE(m_doc.OnNewDocument());
    auto* plan = new CPlan(CPoint(0, 0), "p.bmp", 0, 0, "P", "", "", 0, 0, 13);
    m_doc.m_Plans.SetAt("P", plan);
    struct Site {
        uint16_t number;
        uint16_t contact; // the point + 1; 0 none
    };
    // Site 3 and site 9 share contact 11: the higher number is the access site.
    const Site sites[] = {{0, 0}, {3, 11}, {7, 5}, {9, 11}, {12, 600}};
    for (const Site& site : sites) {
        auto* aux = new CAuxSite(CPoint(0, 0), "Auxiliary", 63, site.number, "P", "", "", 0, 0, 12);
        aux->SetWord(site.contact, 2);
        m_doc.m_AuxSites.SetAt(site.number, aux);
        plan->m_SiteList.AddTail(aux);
    }
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));

    CLocatorDoc copy;
    copy.m_strUserFile = Path(DataFileKind::Users);
    copy.m_str3rdFile = Path(DataFileKind::NonIconic);
    ASSERT_TRUE(copy.OnOpenDocument(Path(DataFileKind::Iconic)));
    auto aux = [&](uint16_t number) {
        return dynamic_cast<CAuxSite*>(copy.m_AuxSites.Get(number));
    };
    // A contact beyond the alarm table is kept as stored; the link's table never indexes it.
    const std::map<uint16_t, CAuxSite*> expected = {{4, aux(7)}, {10, aux(9)}, {599, aux(12)}};
    EXPECT_EQ(copy.m_AlarmToAuxSite, expected);
    ASSERT_NE(aux(9), nullptr);

    copy.DeleteContents();
    EXPECT_TRUE(copy.m_AlarmToAuxSite.empty());
}

} // namespace
