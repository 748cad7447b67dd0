// Changes of the stored collections: each read, clear and relink ends in one call of the
// document's change handler, made with the document as it stands after the change, so the
// serial thread's copy of the sites is never left behind and nobody has to remember to renew it.

#include "document/CLocatorDocTest.h"

#include <functional>
#include <vector>

using namespace doctest;

namespace {

// What the handler saw at one call.
struct Seen {
    int users = 0;
    int plans = 0;
    int macros = 0;
    bool operator==(const Seen&) const = default;
};

Seen Look(const CLocatorDoc& doc) {
    return {doc.m_Users.GetCount(), doc.m_Plans.GetCount(), doc.m_Macros.GetSize()};
}

class DocChanges : public DocTest {
protected:
    DocChanges() {
        m_doc.SetCollectionsChangedHandler(
            [this](const CLocatorDoc& doc) { m_seen.push_back(Look(doc)); });
        Write(DataFileKind::Users, kOneUser);
        Write(DataFileKind::Iconic, kLobbyFile);
        Write(DataFileKind::NonIconic, kOneMacro);
    }

    std::vector<Seen> m_seen;
};

TEST_F(DocChanges, EachChangeTellsTheHandlerOnceWhenItEnds) {
    struct Case {
        const char* name;
        bool openFirst;
        std::function<void()> change;
        Seen after;
    };
    const Case cases[] = {
        {"opening the three files",
         false,
         [this] { EXPECT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic))); },
         {1, 1, 1}},
        {"a failed open tells what it left: the side files were read",
         true,
         [this] {
             Write(DataFileKind::Iconic, "0100"); // m_AlarmSites: one, but nothing follows
             EXPECT_FALSE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
         },
         {1, 0, 1}},
        {"reading the user file again",
         false,
         [this] { EXPECT_TRUE(m_doc.ReadUserFile()); },
         {1, 0, 0}},
        {"reading the non-iconic file again",
         false,
         [this] { EXPECT_TRUE(m_doc.ReadNonIconicFile()); },
         {0, 0, 1}},
        {"clearing", true, [this] { m_doc.DeleteContents(); }, {0, 0, 0}},
        {"relinking the cameras", true, [this] { m_doc.RelinkCameras(); }, {1, 1, 1}},
        {"finding the access points again",
         true,
         [this] { m_doc.RebuildAlarmToAuxSite(); },
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        if (c.openFirst) {
            ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        }
        m_seen.clear();
        c.change();
        EXPECT_EQ(m_seen, std::vector<Seen>{c.after});
        Write(DataFileKind::Iconic, kLobbyFile);
    }
}

// A change made of changes (a dialog that clears and reads) is told once, at its end.
TEST_F(DocChanges, NestedChangesAreToldOnceWhenTheOutermostEnds) {
    {
        CLocatorDoc::CollectionChange change(m_doc);
        m_doc.DeleteContents();
        ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
        m_doc.RelinkCameras();
        EXPECT_TRUE(m_seen.empty());
    }
    EXPECT_EQ(m_seen, (std::vector<Seen>{{1, 1, 1}}));
    // And the next change is told again.
    m_doc.DeleteContents();
    EXPECT_EQ(m_seen, (std::vector<Seen>{{1, 1, 1}, {0, 0, 0}}));
}

} // namespace
