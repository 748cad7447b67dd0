// Stored passwords: hashes that verify only their own password, salts that differ, stored
// costs the console refuses to pay, and clear text compared whole.

#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace mor::crypto;

class PasswordHashTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the lowest cost is in force from before
    // the test body until after it. Calls of HashPassword that name no cost use it, which keeps
    // the tests quick.
    ScopedHashCost m_cost{MinimumCost()};
};

TEST_F(PasswordHashTest, AHashVerifiesItsOwnPasswordAndNoOther) {
    const auto hash = HashPassword("korvane");
    ASSERT_TRUE(hash.ok()) << hash.error().message;
    EXPECT_TRUE(IsPasswordHash(hash.value()));
    EXPECT_EQ(hash.value().find("korvane"), std::string::npos);
    // The record's string field keeps its short length form.
    EXPECT_LT(hash.value().size(), 255u);

    struct Case {
        const char* name;
        std::string entered;
        bool accepted;
    };
    // The explicit length 8 keeps the NUL as an eighth character. Built from the literal alone,
    // the string would stop after seven letters and be the right password.
    const Case cases[] = {
        {"the password", "korvane", true},
        {"another case", "Korvane", false},
        {"a prefix", "korv", false},
        {"longer", "korvane1", false},
        {"empty", "", false},
        {"a NUL after the password", std::string("korvane\0", 8), false},
        {"the hash itself", hash.value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerifyPassword(hash.value(), c.entered), c.accepted);
    }
}

// The salt is stored inside the hash, so two hashes of one password differ as text and yet each
// verifies. Stored hashes therefore can't be compared with each other to find out whether the
// passwords match.
TEST_F(PasswordHashTest, EachHashHasItsOwnSalt) {
    const auto first = HashPassword("watch");
    const auto second = HashPassword("watch");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.value(), second.value());
    EXPECT_TRUE(VerifyPassword(first.value(), "watch"));
    EXPECT_TRUE(VerifyPassword(second.value(), "watch"));
}

TEST_F(PasswordHashTest, AnEmptyPasswordHasAHashToo) {
    const auto hash = HashPassword("");
    ASSERT_TRUE(hash.ok());
    EXPECT_TRUE(VerifyPassword(hash.value(), ""));
    EXPECT_FALSE(VerifyPassword(hash.value(), " "));
}

// The hash is made at the interactive cost while the fixture keeps the minimum in force. It
// verifies because the cost is read from the stored text: m=65536 counts KiB, which is 64 MiB,
// with two passes and one lane. A change of the current cost must not lock out older records.
TEST_F(PasswordHashTest, AHashVerifiesWhateverCostIsInForceNow) {
    const auto hash = HashPassword("watch", InteractiveCost());
    ASSERT_TRUE(hash.ok());
    EXPECT_NE(hash.value().find("m=65536,t=2,p=1"), std::string::npos) << hash.value();
    EXPECT_TRUE(VerifyPassword(hash.value(), "watch"));
}

TEST_F(PasswordHashTest, StoredValuesThatAreNoUsableHashVerifyNothing) {
    const auto good = HashPassword("watch");
    ASSERT_TRUE(good.ok());
    const std::string& g = good.value();
    std::string damaged = g;
    // The last character is swapped for a different one whatever it was, so the hash really
    // changes on every run, although the salt is random.
    damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
    std::string withNul = g;
    // The prefix "$argon2id$" takes indexes 0 to 9 and "v=" takes 10 and 11, so the NUL lands just
    // before the version number. Code that treats the value as a C string would see only the first
    // twelve characters.
    withNul.insert(12, 1, '\0');
    struct Case {
        const char* name;
        std::string stored;
    };
    // Each row must give a plain false, whether the text fails to parse, fails to match or asks
    // too much. In the memory row m counts KiB, so 4194304 means 4 GiB.
    const Case cases[] = {
        {"clear text", "watch"},
        {"empty", ""},
        {"the prefix alone", "$argon2id$"},
        {"another algorithm", "$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0$aGFzaGhhc2hoYXNo"},
        {"a damaged hash", damaged},
        {"a NUL inside", withNul},
        {"cut short", g.substr(0, g.size() / 2)},
        {"too long for a hash", g + std::string(200, 'A')},
        // A user file is outside input: a hash that names a huge cost would stall the login.
        {"gigabytes of memory", "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaA"},
        {"thousands of passes", "$argon2id$v=19$m=8,t=5000,p=1$c2FsdHNhbHRzYWx0$aGFzaA"},
        {"many lanes", "$argon2id$v=19$m=64,t=1,p=8$c2FsdHNhbHRzYWx0$aGFzaA"},
        {"no cost at all", "$argon2id$v=19$c2FsdHNhbHRzYWx0$aGFzaA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(VerifyPassword(c.stored, "watch"));
    }
}

// Zero passes and zero memory lie below what Argon2 accepts. The refusal comes back as a failed
// result that the caller has to check, not as an empty hash.
TEST_F(PasswordHashTest, ACostOutsideTheLibrarysLimitsGivesAnError) {
    const auto hash = HashPassword("watch", HashCost{0, 0});
    EXPECT_FALSE(hash.ok());
}

// This test uses no fixture, because the fixture's minimum cost would already be in force and the
// first expectation is about the default.
TEST(PasswordHashCost, AScopedCostEndsWithItsScope) {
    const HashCost before = CurrentHashCost();
    EXPECT_EQ(before.opsLimit, InteractiveCost().opsLimit);
    {
        ScopedHashCost minimum(MinimumCost());
        EXPECT_EQ(CurrentHashCost().memLimitBytes, MinimumCost().memLimitBytes);
    }
    EXPECT_EQ(CurrentHashCost().memLimitBytes, before.memLimitBytes);
}

TEST(ClearTextCompare, EqualOnlyWhenWhollyEqual) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {"equal", "korvane", "korvane", true}, {"both empty", "", "", true},
        {"case", "korvane", "Korvane", false}, {"prefix", "korvane", "korv", false},
        {"empty and not", "", "x", false},     {"NUL counts", std::string("a\0b", 3), "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both orders are tried because a comparison that runs over the length of one argument
        // only could take "korv" for "korvane" one way round and not the other.
        EXPECT_EQ(EqualInConstantTime(c.a, c.b), c.equal);
        EXPECT_EQ(EqualInConstantTime(c.b, c.a), c.equal);
    }
}

} // namespace
