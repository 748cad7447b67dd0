// The one table of site classes against the site library linked whole: a site class that the
// library holds but the table leaves out would be missing from any program that does not name
// it, and the archive reader of that program would refuse every file that holds one. And what
// the data files are made of is creatable by name.

#include "console/site/CSite.h"
#include "console/site/DataFileLayout.h"
#include "console/site/SiteClasses.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

namespace {

TEST(SiteClassTable, HoldsEverySiteClassOfTheLibraryOnce) {
    std::set<std::string> library;
    AfxDoForAllClasses([&](const CRuntimeClass* cls) {
        if (cls->IsDerivedFrom(RUNTIME_CLASS(CSite))) {
            library.insert(cls->m_lpszClassName);
        }
    });
    std::set<std::string> table;
    for (const CRuntimeClass* cls : SiteClasses()) {
        EXPECT_TRUE(table.insert(cls->m_lpszClassName).second)
            << cls->m_lpszClassName << " stands twice";
    }
    EXPECT_EQ(table, library);
    EXPECT_EQ(table.size(), 21u);
}

TEST(SiteClassTable, EveryClassIsCreatableByName) {
    for (const CRuntimeClass* cls : SiteClasses()) {
        SCOPED_TRACE(cls->m_lpszClassName);
        EXPECT_EQ(CRuntimeClass::FromName(cls->m_lpszClassName), cls);
        std::unique_ptr<CObject> made(cls->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetRuntimeClass(), cls);
    }
}

TEST(SiteClassTable, TheCollectionsOfEachDataFileAreCreatableByName) {
    for (DataFileKind kind : {DataFileKind::Users, DataFileKind::Iconic, DataFileKind::NonIconic}) {
        for (const DataFileCollection& collection : DataFileCollections(kind)) {
            SCOPED_TRACE(collection.m_member);
            const std::unique_ptr<CObject> made = MakeCollection(collection.m_kind);
            ASSERT_NE(made, nullptr);
            // A file also holds collections as objects (the schedule maps and groups).
            const CRuntimeClass* cls = made->GetRuntimeClass();
            EXPECT_EQ(CRuntimeClass::FromName(cls->m_lpszClassName), cls);
            const std::unique_ptr<CObject> byName(cls->CreateObject());
            ASSERT_NE(byName, nullptr);
            EXPECT_EQ(byName->GetRuntimeClass(), cls);
        }
    }
}

} // namespace
