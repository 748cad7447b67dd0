#pragma once
// Secrets that must come back (a unit's password, which the link sends), sealed for storage
// with libsodium's secretbox under a per-user key file: 32 random bytes, readable by the user
// alone. Each value is sealed under a fresh nonce and written as "sb1:" followed by base64 of
// the nonce and the sealed bytes. A value sealed under another key does not open.

#include "platform/base/Result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mor::crypto {

inline constexpr std::string_view kSealedPrefix = "sb1:";

class SecretBox {
public:
    // The key of `keyFile`, made (32 random bytes, mode 0600, folders made for it 0700) when
    // there is none yet. A key file open to other users is narrowed to its owner, with a
    // warning. A key file of another size is an error and is left as it is.
    static Result<SecretBox> OpenKeyFile(const std::filesystem::path& keyFile);
    // The key file that goes with a settings store file: in the same folder.
    static std::filesystem::path KeyFileBeside(const std::filesystem::path& storeFile);

    std::string Seal(std::string_view plain) const;
    // The plain text, or nothing when `sealed` is not in the sealed form or does not open
    // under this key.
    std::optional<std::string> Open(std::string_view sealed) const;
    static bool IsSealed(std::string_view text) { return text.starts_with(kSealedPrefix); }

private:
    explicit SecretBox(const std::array<uint8_t, 32>& key) : m_key(key) {}
    std::array<uint8_t, 32> m_key{};
};

// A number drawn uniformly from `low` to `high` (both included) by libsodium's random source.
uint32_t RandomBetween(uint32_t low, uint32_t high);

} // namespace mor::crypto
