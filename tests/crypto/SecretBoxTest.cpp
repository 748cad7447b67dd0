// Sealed secrets: the key file as it is made and as it is found, sealing under fresh nonces,
// and what does not open.

#include "support/ScopedUmask.h"
#include "win/ScopedTempDir.h"

#include "platform/crypto/SecretBox.h"
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using mor::crypto::SecretBox;

TEST(SecretBoxTest, AKeyFileIsMadeOnceWithThirtyTwoBytesForTheUserAlone) {
    ScopedTempDir folder;
    // The folder "sub" does not exist yet, so opening the key file has to make it as well.
    const std::filesystem::path keyFile = folder.path() / "sub" / "secrets.key";
    auto first = SecretBox::OpenKeyFile(keyFile);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(std::filesystem::file_size(keyFile), 32u);
    const auto perms = std::filesystem::status(keyFile).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The second open must read the existing key. If it made a new one, text sealed by the first
    // box would no longer open.
    auto again = SecretBox::OpenKeyFile(keyFile);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().Open(first.value().Seal("4711")), "4711") << "the same key is read";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(keyFile.parent_path()),
                            std::filesystem::directory_iterator{}),
              1)
        << "no temporary file is left";
}

TEST(SecretBoxTest, UnderADefaultUmaskTheKeyAndTheFoldersMadeForItAreTheUsersAlone) {
    ScopedTempDir folder;
    // A umask of 022 takes away only write permission for group and others, so default creation
    // modes would give 0644 for a file and 0755 for a folder. The stricter modes below must
    // therefore be set by the code itself, on both folder levels it makes.
    ScopedUmask mask(022);
    const std::filesystem::path keyFile = folder.path() / "config" / "morvest" / "secrets.key";
    ASSERT_TRUE(SecretBox::OpenKeyFile(keyFile).ok());
    EXPECT_EQ(ModeOf(keyFile.c_str()), 0600);
    EXPECT_EQ(ModeOf(keyFile.parent_path().c_str()), 0700);
    EXPECT_EQ(ModeOf(keyFile.parent_path().parent_path().c_str()), 0700);
}

TEST(SecretBoxTest, AKeyFileFoundOpenToOthersIsNarrowedWithAWarningAndStillOpens) {
    ScopedTempDir folder;
    ScopedUmask mask(022);
    const std::filesystem::path keyFile = folder.path() / "secrets.key";
    auto first = SecretBox::OpenKeyFile(keyFile);
    ASSERT_TRUE(first.ok());
    const std::string sealed = first.value().Seal("plovenur");
    // Adding the two read bits to the 0600 of a new key file gives 0644. The assertion after it
    // makes sure the test really starts from an open file.
    std::filesystem::permissions(
        keyFile, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        std::filesystem::perm_options::add);
    ASSERT_EQ(ModeOf(keyFile.c_str()), 0644);
    std::vector<std::string> warnings;
    // The handler is installed after the first open, so only warnings of the second are collected.
    // It refers to the vector, which is declared first and so outlives it.
    mor::win::ScopedWarningHandler handler(
        [&](std::string_view text) { warnings.emplace_back(text); });
    auto again = SecretBox::OpenKeyFile(keyFile);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(ModeOf(keyFile.c_str()), 0600);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(keyFile.string()), std::string::npos) << warnings[0];
    EXPECT_EQ(again.value().Open(sealed), "plovenur") << "the same key, only closed";
}

TEST(SecretBoxTest, EachSealTakesAFreshNonceAndHoldsNoClearText) {
    ScopedTempDir folder;
    auto box = SecretBox::OpenKeyFile(folder.path() / "secrets.key");
    ASSERT_TRUE(box.ok());
    // Twenty seals of the same text must give twenty different strings. A nonce used again under
    // the same key would repeat a string and leave the set smaller.
    std::set<std::string> seen;
    for (int n = 0; n < 20; ++n) {
        const std::string sealed = box.value().Seal("1234");
        EXPECT_TRUE(sealed.starts_with("sb1:")) << sealed;
        EXPECT_EQ(sealed.find("1234"), std::string::npos);
        EXPECT_EQ(box.value().Open(sealed), "1234");
        seen.insert(sealed);
    }
    EXPECT_EQ(seen.size(), 20u);
    // An empty secret opens to an empty string, which is not the same as the missing value that a
    // failed open gives.
    EXPECT_EQ(box.value().Open(box.value().Seal("")), "");
}

TEST(SecretBoxTest, WhatDoesNotOpenGivesNothing) {
    ScopedTempDir folder;
    auto box = SecretBox::OpenKeyFile(folder.path() / "a.key");
    auto other = SecretBox::OpenKeyFile(folder.path() / "b.key");
    ASSERT_TRUE(box.ok() && other.ok());
    std::string sealed = box.value().Seal("987");
    std::string flipped = sealed;
    // Index 10 lies behind the four characters of "sb1:", so the sealed body is changed and not
    // the prefix. Choosing between A and B makes sure the character really differs.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
    };
    // The first row is a well-formed seal made with the key of b.key, so only the key is wrong.
    // The last row lacks the "sb1:" prefix.
    for (const Case& c : std::vector<Case>{{"another key's seal", other.value().Seal("987")},
                                           {"one changed character", flipped},
                                           {"cut short", sealed.substr(0, 20)},
                                           {"only the prefix", "sb1:"},
                                           {"not base64", "sb1:!!!!"},
                                           {"the scramble's form", "4263728A"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(box.value().Open(c.text).has_value());
    }
}

// A file of the wrong size is not replaced by a new key, and its five bytes stay as they were. The
// temporary stream closes at the end of its statement, so the text is on disk before the open.
TEST(SecretBoxTest, AKeyFileOfAnotherSizeIsRefusedAndLeftAsItIs) {
    ScopedTempDir folder;
    const std::filesystem::path keyFile = folder.path() / "secrets.key";
    std::ofstream(keyFile) << "short";
    auto box = SecretBox::OpenKeyFile(keyFile);
    EXPECT_FALSE(box.ok());
    EXPECT_EQ(std::filesystem::file_size(keyFile), 5u);
}

// Both ends belong to the range, so 10 to 49 has 40 values and all must turn up. With even draws,
// the chance that 2000 of them miss a given value is (39/40)^2000, about 1 in 10^22, so the count
// is no source of random failures.
TEST(SecretBoxTest, RandomNumbersStayInTheirRange) {
    std::set<uint32_t> seen;
    for (int n = 0; n < 2000; ++n) {
        const uint32_t m = mor::crypto::RandomBetween(10, 49);
        ASSERT_GE(m, 10u);
        ASSERT_LE(m, 49u);
        seen.insert(m);
    }
    EXPECT_EQ(seen.size(), 40u);
}

} // namespace
