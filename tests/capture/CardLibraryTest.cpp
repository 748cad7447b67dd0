// Loading card libraries by their Windows names, and the failures a caller must see clearly.

#include "CardTestSupport.h"

#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"

#include <fstream>

namespace mor::capture::test {
namespace {

// Each test gets a fresh temporary folder from CardTest, so a test can point MOR_CARD_LIBRARY_DIR
// at an empty folder or at a file of its own making.
class CardLibraryLoad : public CardTest {};

// The name is lower-cased, a ".dll" ending is optional, and "lib" and ".so" go around the rest:
// both "FPV32.DLL" and "fpv32" give "libfpv32.so". A name with a folder part, or with nothing left
// before the ending, must be refused.
TEST_F(CardLibraryLoad, WindowsNamesBecomePlatformNames) {
    struct Case {
        const char* windowsName;
        const char* fileName; // null: refused
    };
    const Case cases[] = {
        {"fp3d32.dll", "libfp3d32.so"},
        {"FPV32.DLL", "libfpv32.so"},
        {"fpv32", "libfpv32.so"},
        {"", nullptr},
        {".dll", nullptr},
        {"..", nullptr},
        {"../fpv32.dll", nullptr},
        {"c:\\windows\\fpv32.dll", nullptr},
        {"/usr/lib/fpv32.dll", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsName);
        Result<std::string> name = CardLibrary::PlatformFileName(c.windowsName);
        if (c.fileName == nullptr) {
            EXPECT_FALSE(name.ok());
        } else {
            // ASSERT leaves the whole test, since a refused name has no value to compare; the rows
            // after it are then not run.
            ASSERT_TRUE(name.ok()) << name.error().message;
            EXPECT_EQ(name.value(), c.fileName);
        }
    }
}

TEST_F(CardLibraryLoad, LoadsBothCardsByWindowsNameInAnyCase) {
    for (const char* name : {"fp3d32.dll", "FPV32.DLL"}) {
        SCOPED_TRACE(name);
        Result<CardLibrary> library = CardLibrary::Load(name);
        ASSERT_TRUE(library.ok()) << library.error().message;
        EXPECT_TRUE(library.value().loaded());
        // name() keeps the caller's spelling, "FPV32.DLL" in capitals, although the file behind it
        // is libfpv32.so.
        EXPECT_EQ(library.value().name(), name);
        EXPECT_TRUE(library.value().GetProcAddress("FPV_Locate").ok());
    }
}

TEST_F(CardLibraryLoad, MissingLibraryNamesWhatWasLookedFor) {
    // Without the variable this same library loads, as the test above shows. Once the variable
    // names a folder without it, the load must fail and not fall back on another copy.
    const ScopedEnv emptyFolder("MOR_CARD_LIBRARY_DIR", folder().string());
    Result<CardLibrary> library = CardLibrary::Load("fp3d32.dll");
    ASSERT_FALSE(library.ok());
    const std::string& message = library.error().message;
    EXPECT_NE(message.find("fp3d32.dll"), std::string::npos) << message;
    EXPECT_NE(message.find("libfp3d32.so"), std::string::npos) << message;
    EXPECT_NE(message.find(folder().string()), std::string::npos) << message;
}

TEST_F(CardLibraryLoad, FolderFromTheEnvironmentComesFirst) {
    const Result<CardLibrary> built = CardLibrary::Load("fpv32.dll");
    ASSERT_TRUE(built.ok()) << built.error().message;
    // A real library is copied, so both loads succeed and only path() tells which file was taken.
    std::filesystem::copy_file(built.value().path(), folder() / "libfpv32.so");
    const ScopedEnv chosen("MOR_CARD_LIBRARY_DIR", folder().string());
    Result<CardLibrary> library = CardLibrary::Load("fpv32.dll");
    ASSERT_TRUE(library.ok()) << library.error().message;
    EXPECT_EQ(library.value().path(), folder() / "libfpv32.so");
}

// The file exists, so the failure must come from loading it and not from the search. The inner
// block closes the stream, so the text is on disk before Load opens the file.
TEST_F(CardLibraryLoad, DamagedLibraryIsAClearError) {
    { std::ofstream(folder() / "libfpv32.so", std::ios::binary) << "MZ not a library"; }
    const ScopedEnv chosen("MOR_CARD_LIBRARY_DIR", folder().string());
    Result<CardLibrary> library = CardLibrary::Load("fpv32.dll");
    ASSERT_FALSE(library.ok());
    EXPECT_NE(library.error().message.find("Cannot load fpv32.dll"), std::string::npos)
        << library.error().message;
}

TEST_F(CardLibraryLoad, MissingEntryPointIsAClearError) {
    // Built next to this test program, which is looked in before the build's card folder.
    Result<CardLibrary> library = CardLibrary::Load("fpnoinit32.dll");
    ASSERT_TRUE(library.ok()) << library.error().message;
    // Finding FPV_Locate first shows that the library is loaded and lookups work; the error below
    // is then about FPV_Init alone.
    EXPECT_TRUE(library.value().GetProcAddress("FPV_Locate").ok());
    Result<FPV_InitFn> init = library.value().GetProc<FPV_InitFn>("FPV_Init");
    ASSERT_FALSE(init.ok());
    EXPECT_EQ(init.error().message, "fpnoinit32.dll has no entry point FPV_Init");
}

TEST_F(CardLibraryLoad, FreedOrEmptyLibraryGivesNoEntryPoints) {
    CardLibrary empty;
    EXPECT_FALSE(empty.GetProcAddress("FPV_Locate").ok());

    Result<CardLibrary> library = CardLibrary::Load("fp3d32.dll");
    ASSERT_TRUE(library.ok()) << library.error().message;
    // The move hands the loaded library over: the source reports not loaded, while the target
    // still finds entry points until Free.
    CardLibrary moved = std::move(library.value());
    EXPECT_FALSE(library.value().loaded());
    EXPECT_TRUE(moved.GetProcAddress("FPV_Locate").ok());
    moved.Free();
    EXPECT_FALSE(moved.loaded());
    EXPECT_FALSE(moved.GetProcAddress("FPV_Locate").ok());
}

} // namespace
} // namespace mor::capture::test
