// The seeds of the data-file fuzzer: together they must reach every site class, or the fuzzer
// never tries what damage does to their records. The sample site and the document of every
// kind are whole, consistent sites.

#include "document/CLocatorDocTest.h"

#include "console/site/DataFileLayout.h"
#include "platform/archive/ArchiveLoad.h"

#include <filesystem>
#include <set>

using namespace doctest;

namespace {

// The path is fixed when the test is compiled, so both tests read the same folder wherever they
// are started.
const std::filesystem::path kCorpus = MOR_DATA_FILE_CORPUS;

// The classes of every object in the data files of the corpus that read whole.
std::set<std::string> ClassesInCorpus() {
    std::set<std::string> classes;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        // The path alone decides the kind. A file that maps to None has no list of collections to
        // read by, so it is passed over instead of being counted as a seed.
        const DataFileKind kind = DataFileKindFromPath(entry.path().string());
        if (kind == DataFileKind::None) {
            continue;
        }
        const std::string bytes = ReadBytes(entry.path());
        // Both vectors live outside the lambda so that the objects outlast the archive: their
        // class names are read, and they are deleted, only after the load has returned.
        std::vector<std::unique_ptr<CObject>> collections;
        std::vector<CObject*> loaded;
        const auto read = LoadArchive(
            std::as_bytes(std::span<const char>(bytes.data(), bytes.size())), [&](CArchive& ar) {
                // The archive is one continuous stream, so the collections must be read in exactly
                // the order that DataFileCollections gives for this kind.
                for (const DataFileCollection& collection : DataFileCollections(kind)) {
                    collections.push_back(MakeCollection(collection.m_kind));
                    collections.back()->Serialize(ar);
                }
                // Taken last: an exception from a Serialize above skips this line, loaded stays
                // empty, and the file adds no class names.
                loaded = ar.LoadedObjects();
            });
        for (CObject* object : loaded) {
            classes.insert(object->GetRuntimeClass()->m_lpszClassName);
            // Every loaded object is deleted singly below, including those that another object
            // owns. Each must let go of its own first, or an owner's destructor could delete an
            // object a second time.
            object->ForgetOwnedObjects();
        }
        collections.clear();
        for (CObject* object : loaded) {
            delete object;
        }
    }
    return classes;
}

TEST(DataFileCorpus, ReachesEverySiteClass) {
    const std::set<std::string> classes = ClassesInCorpus();
    for (const char* name : {"CSite",
                             "CMonitorPlan",
                             "CVorn",
                             "CMapIcon",
                             "CPresetIcon",
                             "CAuxiliaryBttn",
                             "CTimeofDaySchedule",
                             "CInitSetup",
                             "CKeypad",
                             "CDialUp",
                             "CAuxSite",
                             "CAlarmSite",
                             "CPlan",
                             "CUserSetup",
                             "CSwitcher",
                             "CFixedCmraSite",
                             "CPTZCmraSite",
                             "CMonitorSite",
                             "CUnivMux",
                             "CMapWordToOb",
                             "CMapStringToString"}) {
        EXPECT_EQ(classes.count(name), 1u) << name;
    }
}

TEST(DataFileCorpus, SampleSiteAndEveryKindReadWholeWithNothingToRepair) {
    for (const char* stem : {"sample-site", "every-kind"}) {
        SCOPED_TRACE(stem);
        mor::afx::ScriptedPrompts prompts;
        CLocatorDoc doc;
        // All three paths are set beforehand because OnOpenDocument is handed only the .2nd file.
        // The stem sample-site gives sample-site.1st, sample-site.2nd and sample-site.3rd.
        doc.m_strUserFile = (kCorpus / (std::string(stem) + ".1st")).string();
        doc.m_strDataFile = (kCorpus / (std::string(stem) + ".2nd")).string();
        doc.m_str3rdFile = (kCorpus / (std::string(stem) + ".3rd")).string();
        ASSERT_TRUE(doc.OnOpenDocument(doc.m_strDataFile));
        EXPECT_TRUE(prompts.Texts().empty());
        EXPECT_TRUE(doc.IsFileWhole(DataFileKind::Users));
        EXPECT_TRUE(doc.IsFileWhole(DataFileKind::Iconic));
        EXPECT_TRUE(doc.IsFileWhole(DataFileKind::NonIconic));
        EXPECT_TRUE(doc.Repairs().empty());
        // A site that opened without complaint but held nothing would pass the checks above; this
        // one needs at least one plan.
        EXPECT_FALSE(doc.m_Plans.IsEmpty());
    }
}

} // namespace
