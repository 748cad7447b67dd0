#pragma once
// Secrets the library keeps in the per-user settings store (the address book's passwords, the
// dial-up account's password) are sealed under the user's key file beside the store.

#include "platform/crypto/SecretBox.h"

#include <optional>
#include <string>

namespace mor::readerctl {

// The user's key; none, after a warning that starts with `who`, when it cannot be had.
std::optional<crypto::SecretBox> UserSecretKey(const std::string& who);

// A secret setting of the library's store: sealed, it is opened; in clear (set by hand or by an
// older release), it is taken once and sealed in its place, so the store holds it in clear no
// longer than until it is first read. Missing, or sealed under another key, it is
// `defaultValue` (the latter with a warning). Warnings start with `who` and never hold the
// secret.
std::string TakeSealedSetting(const std::string& appName, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::string& who);

} // namespace mor::readerctl
