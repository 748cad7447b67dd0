// A program that has only the archive layer loads Carteva by name: while it is loaded the
// program reads Carteva's classes from archives, once it is unloaded it no longer knows them.

#include "platform/archive/ArchiveLoad.h"
#include "platform/capture/CardLibrary.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

namespace {

// A preset "P1" at (0, 0), words 1, 2, 0, 3, tag 2.
const char* const kPreset = "FFFF 0100 0700 43507265736574" // new class, schema 1, "CPreset"
                            "00000000 00000000"
                            "02 5031 00 00 00"
                            "0100 0200 0000 0300 02";

// The class name an archive's first object has, or the load's error.
std::string ReadClassName() {
    const std::vector<std::byte> bytes = fixture::Hex(kPreset);
    std::string name;
    auto result = LoadArchive(bytes, [&](CArchive& ar) {
        CObject* object = ar.ReadObject(nullptr);
        name = object->GetRuntimeClass()->m_lpszClassName;
        delete object; // before the library that made it can go
    });
    return result ? name : result.error().message;
}

TEST(CartevaLoad, ClassesComeAndGoWithTheLibrary) {
    EXPECT_EQ(CRuntimeClass::FromName("CPreset"), nullptr);
    EXPECT_NE(ReadClassName().find("a known class name, found \"CPreset\""), std::string::npos);

    auto library = mor::capture::CardLibrary::Load("carteva.dll");
    ASSERT_TRUE(library.ok()) << library.error().message;
    const CRuntimeClass* preset = CRuntimeClass::FromName("CPreset");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->StoredSchema(), 1u);
    EXPECT_NE(CRuntimeClass::FromName("CUnivMux"), nullptr);
    EXPECT_EQ(ReadClassName(), "CPreset");

    library.value().Free();
    EXPECT_EQ(CRuntimeClass::FromName("CPreset"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CSite"), nullptr);
    EXPECT_NE(ReadClassName().find("a known class name, found \"CPreset\""), std::string::npos);
}

} // namespace
