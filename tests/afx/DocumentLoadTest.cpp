// Opening a damaged file: every object the load made is deleted exactly once, whether the
// document had already linked it or not, and the document is left empty. A leak or a second
// delete also fails under the sanitizers.

#include "AfxTestSupport.h"

#include "platform/afx/Document.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/archive/Archive.h"
#include "platform/archive/ObList.h"
#include "support/HexFixture.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace mor::afx;

namespace {

int g_sitesAlive = 0;

class CDocSite : public CObject {
    DECLARE_SERIAL(CDocSite)
public:
    CDocSite() { ++g_sitesAlive; }
    explicit CDocSite(std::string name) : m_strName(std::move(name)) { ++g_sitesAlive; }
    ~CDocSite() override { --g_sitesAlive; }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_strName;
        } else {
            ar >> m_strName;
        }
    }
    std::string m_strName;
};

IMPLEMENT_SERIAL(CDocSite, CObject, 1)

// Owns its sites; links each one as soon as it is read, as the system's documents do.
class CSiteDoc : public CDocument {
public:
    ~CSiteDoc() override { DeleteContents(); }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<size_t>(m_sites.GetCount()));
            for (CObject* site : m_sites) {
                ar.WriteObject(site);
            }
            return;
        }
        const size_t count = ar.ReadCount(2);
        for (size_t i = 0; i < count; ++i) {
            CDocSite* site = nullptr;
            ar >> site;
            m_sites.AddTail(site);
        }
    }
    void DeleteContents() override {
        for (CObject* site : m_sites) {
            delete site;
        }
        m_sites.RemoveAll();
    }
    void ForgetContents() override { m_sites.RemoveAll(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (CObject* site : m_sites) {
            names.push_back(static_cast<CDocSite*>(site)->m_strName);
        }
        return names;
    }

    CObList m_sites;
};

class DocumentLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        g_sitesAlive = 0;
    }
    std::string Write(const std::string& bytes) {
        const std::filesystem::path path = m_dir / "kor.2nd";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.string();
    }
    ScopedTempDir m_dir;
};

// Three sites: "Gate", "Yard", "Dock".
const char* const kWhole = "03 00"                        // count 3
                           "FF FF 01 00 08 00 'CDocSite'" // new class, schema 1
                           "04 'Gate'"                    // object 2
                           "01 80 04 'Yard'"              // class 1 again: object 3
                           "01 80 04 'Dock'";             // object 4

TEST_F(DocumentLoadTest, AWholeFileLoadsItsSites) {
    CSiteDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Write(fixture::HexString(kWhole))));
    EXPECT_EQ(doc.Names(), (std::vector<std::string>{"Gate", "Yard", "Dock"}));
    EXPECT_EQ(g_sitesAlive, 3);
}

TEST_F(DocumentLoadTest, ADamagedFileLeavesNothingBehindAndDeletesNothingTwice) {
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"third site made, cut inside its name before it was linked",
         "03 00 FF FF 01 00 08 00 'CDocSite' 04 'Gate' 01 80 04 'Yard'"
         "01 80 04 'Do'"}, // name of 4 bytes, 2 left
        {"third tag names an object as its class",
         "03 00 FF FF 01 00 08 00 'CDocSite' 04 'Gate' 01 80 04 'Yard'"
         "02 80 04 'Dock'"}, // index 2 is the first site, not a class
        {"count of three, two sites",
         "03 00 FF FF 01 00 08 00 'CDocSite' 04 'Gate' 01 80 04 'Yard'"},
        {"first class unknown", "03 00 FF FF 01 00 04 00 'Zone' 04 'Gate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        {
            CSiteDoc doc;
            // What the document held before is cleared before the load, once.
            doc.m_sites.AddTail(new CDocSite("Lobby"));
            doc.m_sites.AddTail(new CDocSite("Annex"));
            const std::string path = Write(fixture::HexString(c.bytes));
            EXPECT_FALSE(doc.OnOpenDocument(path));
            EXPECT_TRUE(doc.m_sites.IsEmpty());
            EXPECT_EQ(g_sitesAlive, 0);
            ASSERT_EQ(prompts.Texts().size(), 1u);
            EXPECT_EQ(prompts.Texts()[0].rfind(path + ": archive damaged at offset ", 0), 0u)
                << prompts.Texts()[0];

            // The document stays usable: the whole file loads into it afterwards.
            ASSERT_TRUE(doc.OnOpenDocument(Write(fixture::HexString(kWhole))));
            EXPECT_EQ(doc.Names(), (std::vector<std::string>{"Gate", "Yard", "Dock"}));
        }
        EXPECT_EQ(g_sitesAlive, 0);
    }
}

} // namespace
