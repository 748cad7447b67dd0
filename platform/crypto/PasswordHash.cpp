/*
 * Makes and checks Argon2id password hashes through libsodium and compares clear texts by their
 * digests. A new hash takes its cost from a process-wide setting guarded by a mutex, which
 * ScopedHashCost swaps and restores. A check instead uses the cost written in the stored hash, so
 * that cost is parsed and limited before the library does any work. The functions that call the
 * library start it first through Ready and fail if it cannot start.
 */
#include "platform/crypto/PasswordHash.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <mutex>

namespace mor::crypto {

namespace {

// The hardest cost a stored hash may ask of a verification: a user file is outside input,
// and a hash that names gigabytes or thousands of passes would stall the login.
constexpr unsigned long long kMaxVerifyOps = crypto_pwhash_argon2id_OPSLIMIT_MODERATE;
// The library gives its limit in bytes while a stored hash names KiB, hence the division.
constexpr unsigned long long kMaxVerifyMemKiB = crypto_pwhash_argon2id_MEMLIMIT_MODERATE / 1024;

// sodium_init returns 1 when the library was already started, so only a negative result is a
// failure. The static keeps the first answer for the life of the process.
bool Ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::mutex& CostLock() {
    static std::mutex lock;
    return lock;
}

// Returns a bare reference to shared state: hold CostLock for as long as it is used.
HashCost& CostInForce() {
    static HashCost cost = InteractiveCost();
    return cost;
}

// A number after `key` ("m=", "t=", "p=") in the parameter part of a hash.
bool ParameterOf(std::string_view parameters, std::string_view key, unsigned long long& value) {
    const size_t at = parameters.find(key);
    if (at == std::string_view::npos) {
        return false;
    }
    const char* first = parameters.data() + at + key.size();
    const char* last = parameters.data() + parameters.size();
    // from_chars stops at the first character that is no digit, so "m=65536,t=2,p=1" gives 65536
    // for "m=". A missing or overflowing number makes the function return false.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end != first;
}

// Whether the cost a stored hash names is one this console will pay to check it:
// "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>".
bool CostWithinLimits(std::string_view hash) {
    const size_t start = hash.find("$m=");
    if (start == std::string_view::npos) {
        return false;
    }
    // The search starts after the "$" of "$m=", so it finds the one that closes the parameters and
    // not the one that opens them.
    const size_t end = hash.find('$', start + 1);
    if (end == std::string_view::npos) {
        return false;
    }
    const std::string_view parameters = hash.substr(start + 1, end - start - 1);
    unsigned long long memKiB = 0;
    unsigned long long passes = 0;
    unsigned long long lanes = 0;
    return ParameterOf(parameters, "m=", memKiB) && ParameterOf(parameters, "t=", passes) &&
           ParameterOf(parameters, "p=", lanes) && memKiB <= kMaxVerifyMemKiB &&
           passes <= kMaxVerifyOps && lanes == 1;
}

} // namespace

HashCost InteractiveCost() {
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

HashCost MinimumCost() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

HashCost CurrentHashCost() {
    std::lock_guard guard(CostLock());
    return CostInForce();
}

// The cost holds for all threads, and each scope restores what it found, so scopes must end in the
// reverse order of their start.
ScopedHashCost::ScopedHashCost(HashCost cost) {
    std::lock_guard guard(CostLock());
    m_previous = CostInForce();
    CostInForce() = cost;
}

ScopedHashCost::~ScopedHashCost() {
    std::lock_guard guard(CostLock());
    CostInForce() = m_previous;
}

bool IsPasswordHash(std::string_view stored) {
    // substr shortens its count for a text shorter than the prefix, so such a text simply compares
    // unequal.
    return stored.substr(0, kHashPrefix.size()) == kHashPrefix;
}

Result<std::string> HashPassword(std::string_view password, const HashCost& cost) {
    if (!Ready()) {
        return MakeError("the password library could not start");
    }
    std::array<char, crypto_pwhash_argon2id_STRBYTES> out{};
    if (crypto_pwhash_argon2id_str(out.data(), password.data(), password.size(), cost.opsLimit,
                                   cost.memLimitBytes) != 0) {
        return MakeError("no password hash: not enough memory for its cost, or a cost outside "
                         "the library's limits");
    }
    // The buffer is zero-terminated, so the string ends at the hash and leaves out the padding.
    return std::string(out.data());
}

Result<std::string> HashPassword(std::string_view password) {
    return HashPassword(password, CurrentHashCost());
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
    // The cheap tests come first and the cost limit last, all before the costly call. The size
    // limit counts the terminator, hence >=; an embedded zero would cut the text short in c_str().
    if (!Ready() || !IsPasswordHash(hash) || hash.size() >= crypto_pwhash_argon2id_STRBYTES ||
        hash.find('\0') != std::string_view::npos || !CostWithinLimits(hash)) {
        return false;
    }
    // A string_view need not end in a zero, which the library call requires.
    const std::string terminated(hash);
    return crypto_pwhash_argon2id_str_verify(terminated.c_str(), password.data(),
                                             password.size()) == 0;
}

bool EqualInConstantTime(std::string_view a, std::string_view b) {
    if (!Ready()) {
        return false;
    }
    // Digests of equal length whatever the texts' lengths, compared without an early end.
    std::array<unsigned char, crypto_generichash_BYTES> digestA{};
    // Both digests need the same size, because sodium_memcmp reads that many bytes from each.
    std::array<unsigned char, crypto_generichash_BYTES> digestB{};
    crypto_generichash(digestA.data(), digestA.size(),
                       reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
    crypto_generichash(digestB.data(), digestB.size(),
                       reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
    return sodium_memcmp(digestA.data(), digestB.data(), digestA.size()) == 0;
}

} // namespace mor::crypto
