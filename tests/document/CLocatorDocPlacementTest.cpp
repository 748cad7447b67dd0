// Placing icons by their codes: which step each code runs, what the document makes itself
// and saves, and what a refused or cancelled step leaves.

#include "document/CLocatorDocTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace doctest;
using Step = CLocatorDoc::PlacementStep;

class PlacementDocTest : public FilledDocTest {
protected:
    void SetUp() override {
        FilledDocTest::SetUp();
        m_doc.m_pCurrentMap = dynamic_cast<CPlan*>(m_doc.m_Plans.Get("Yard"));
        m_doc.SetCurrentMap(m_doc.m_pCurrentMap);
        m_doc.SetPlacementDialogs([this](Step step, const CLocatorDoc::PlacementRequest& request,
                                         CLocatorDoc::PlacementAnswer& answer) {
            m_steps.push_back(step);
            m_request = request;
            answer = m_answer;
            return m_confirm;
        });
    }

    // Reads the files back into a second document, so an icon shows up here only if placing it
    // also saved it. The icon in memory proves nothing about that.
    std::vector<std::string> Reloaded() {
        CLocatorDoc saved;
        Reload(saved);
        return ListOf(saved, "Yard");
    }

    std::vector<Step> m_steps;
    CLocatorDoc::PlacementRequest m_request;
    CLocatorDoc::PlacementAnswer m_answer;
    // False stands for a cancelled dialog, so a test that wants a step to go through must set this
    // first.
    bool m_confirm = false;
};

TEST_F(PlacementDocTest, EachIconCodeRunsItsOwnStep) {
    struct Case {
        uint16_t code;
        std::optional<Step> step; // none: no dialog
        int kind;
    };
    // The kind alone does not decide the step: 96, 12 and 48 all give kind 1, yet 96 opens the
    // multiplexer dialog and the other two open none. Kind 9 likewise belongs to both the dome and
    // the receiver codes.
    const Case cases[] = {
        {30, Step::FixedCamera, 5},    {0, Step::FixedCamera, 5},    {38, Step::Dome, 9},
        {13, Step::Receiver, 9},       {120, Step::Receiver, 9},     {51, Step::AlarmContact, 14},
        {124, Step::AlarmContact, 14}, {61, Step::AuxSite, 12},      {78, Step::AuxSite, 12},
        {73, Step::PresetIcon, 4},     {80, Step::PresetIcon, 4},    {79, Step::Recorder, 2},
        {85, Step::MapLink, 3},        {95, Step::MapLink, 3},       {96, Step::Multiplexer, 1},
        {104, Step::Multiplexer, 1},   {105, Step::UniversalMux, 1}, {75, std::nullopt, 17},
        {12, std::nullopt, 1},         {48, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CLocatorDoc::PlacementFor(c.code).kind, c.kind);
        m_steps.clear();
        // Cancelled: only the dialog-free codes place anything.
        const size_t before = ListOf(m_doc, "Yard").size();
        const int placed = m_doc.PlaceIconOnMap(nullptr, 300, 200, c.code, 1);
        if (c.step) {
            EXPECT_EQ(m_steps, std::vector<Step>{*c.step});
            EXPECT_EQ(placed, 0);
            EXPECT_EQ(ListOf(m_doc, "Yard").size(), before);
            EXPECT_EQ(m_request.code, c.code);
            EXPECT_EQ(m_request.mapName, "Yard");
            EXPECT_EQ(m_request.point, CPoint(300, 200));
        } else {
            EXPECT_TRUE(m_steps.empty());
            EXPECT_EQ(placed, 1);
            ASSERT_EQ(ListOf(m_doc, "Yard").size(), before + 1);
            EXPECT_EQ(m_doc.m_pNewSite->m_Word1, c.code);
            EXPECT_EQ(m_doc.m_pNewSite->m_Byte, c.kind);
        }
    }
    EXPECT_EQ(m_doc.m_ptPlace, CPoint(300, 200));
}

TEST_F(PlacementDocTest, ANavigationIconIsPlacedOnlyWhenTheOperatorSaysYes) {
    // The answers are used up in order, so the first placement below meets No and returns 0, and
    // the second meets Yes and returns 1.
    m_prompts.AnswerMessageBox(IDNO);
    m_prompts.AnswerMessageBox(IDYES);
    EXPECT_EQ(m_doc.PlaceIconOnMap(nullptr, 300, 200, 91, 1), 0);
    EXPECT_EQ(m_doc.PlaceIconOnMap(nullptr, 300, 200, 91, 1), 1);
    ASSERT_EQ(m_prompts.Messages().size(), 2u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Save Navigation Icon?");
    EXPECT_TRUE(m_steps.empty());
    EXPECT_EQ(m_doc.m_pNewSite->m_String1, "Map Link");
    EXPECT_EQ(Reloaded().back(), "3:0");
}

TEST_F(PlacementDocTest, OnlyOneComputerDisplayMonitor) {
    // The monitor screen holds one already.
    EXPECT_EQ(m_doc.PlaceIconOnMap(nullptr, 300, 200, 102, 1), 0);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Only One Computer Display\n Monitor Can Be Assigned");
    EXPECT_TRUE(m_steps.empty());

    // Another monitor is placed with the number its dialog chose, and saved at once.
    m_confirm = true;
    m_answer.number = 3;
    // Placing saves the iconic data straight away. The flag is raised beforehand to show that this
    // save does not clear the mark left by an unrelated change.
    m_doc.SetModifiedFlag(TRUE); // a change elsewhere stays marked
    EXPECT_EQ(m_doc.PlaceIconOnMap(nullptr, 300, 200, 97, 1), 1);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.m_pNewSite->m_Word2, 3);
    EXPECT_EQ(Reloaded().back(), "1:3");
}

TEST_F(PlacementDocTest, EditingAMapLinkOrPresetWritesTheSiteAndSaves) {
    m_confirm = true;
    auto* link = new CMapIcon(CPoint(10, 10), "Old", 85, 0, "Yard", "Lobby", "", 0, 0, 3);
    auto* preset = new CPresetIcon(CPoint(40, 10), "Gate\tPreset", 73, 4, "Yard", "", "", 6, 0, 4);
    // Both sites must be in the current map's list before they are edited, since the save writes
    // what the list holds. Adding them last also fixes their places for the check after reloading.
    m_doc.m_pCurrentList->AddTail(link);
    m_doc.m_pCurrentList->AddTail(preset);
    m_answer.secondText = "Yard";
    EXPECT_EQ(m_doc.PlaceIconOnMap(link, 10, 10, 85, 0), 1);
    EXPECT_EQ(m_request.site, link);
    EXPECT_FALSE(m_request.placing);
    EXPECT_EQ(link->m_String3, "Yard");
    EXPECT_EQ(link->m_String1, "Map Link");
    // The answer still carries "Yard" from the link edit; for the preset the word that counts is
    // kindWord, which must arrive in m_Word3.
    m_answer.number = 4;
    m_answer.kindWord = 9;
    EXPECT_EQ(m_doc.PlaceIconOnMap(preset, 40, 10, 73, 0), 1);
    EXPECT_EQ(preset->m_Word3, 9);

    CLocatorDoc saved;
    Reload(saved);
    const auto* yard = dynamic_cast<const CPlan*>(saved.m_Plans.Get("Yard"));
    std::vector<const CSite*> sites;
    for (const CObject* object : yard->m_SiteList) {
        sites.push_back(dynamic_cast<const CSite*>(object));
    }
    // Guards the index below: with fewer than two sites, size() - 2 would wrap round to a huge
    // value.
    ASSERT_GE(sites.size(), 2u);
    EXPECT_EQ(sites[sites.size() - 2]->m_String3, "Yard");
    EXPECT_EQ(sites.back()->m_Word3, 9);
}

TEST_F(PlacementDocTest, NothingIsPlacedWithoutAMap) {
    // Code 75 needs no dialog and is placed when a map is set, so the 0 here comes from the absent
    // map alone. The point is remembered all the same.
    m_doc.m_pCurrentMap = nullptr;
    EXPECT_EQ(m_doc.PlaceIconOnMap(nullptr, 30, 20, 75, 1), 0);
    EXPECT_EQ(m_doc.m_ptPlace, CPoint(30, 20));
}

} // namespace
