#pragma once
// Stored passwords: a salted Argon2id hash in libsodium's string form ("$argon2id$v=19$m=..."),
// which carries its own salt and cost, so a stored value verifies whatever cost is in force
// when it is checked. Clear text from older files is compared in constant time.

#include "platform/base/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace mor::crypto {

// The work a new hash costs: passes over memory and the memory itself.
struct HashCost {
    unsigned long long opsLimit = 0;
    size_t memLimitBytes = 0;
};

// What an operator waits for at a login (libsodium's interactive limits).
HashCost InteractiveCost();
// The least libsodium allows: for tests, never for stored passwords of a site.
HashCost MinimumCost();

// The cost of new hashes for the process: InteractiveCost unless a scope set another.
HashCost CurrentHashCost();

// Puts a cost in force for one scope and restores the previous one.
class ScopedHashCost {
public:
    explicit ScopedHashCost(HashCost cost);
    ~ScopedHashCost();
    ScopedHashCost(const ScopedHashCost&) = delete;
    ScopedHashCost& operator=(const ScopedHashCost&) = delete;

private:
    HashCost m_previous;
};

// The prefix of a stored Argon2id hash.
inline constexpr std::string_view kHashPrefix = "$argon2id$";

// Whether `stored` is a hash (rather than clear text of an older file).
bool IsPasswordHash(std::string_view stored);

// A new hash of `password` with a fresh random salt; an error when the library cannot
// (no memory for the cost, a cost outside its limits).
Result<std::string> HashPassword(std::string_view password, const HashCost& cost);
Result<std::string> HashPassword(std::string_view password);

// Whether `password` is the one `hash` was made from; false for anything that is no valid
// hash.
bool VerifyPassword(std::string_view hash, std::string_view password);

// Whether the two texts are equal, in a time that does not depend on where they differ or on
// their lengths.
bool EqualInConstantTime(std::string_view a, std::string_view b);

} // namespace mor::crypto
