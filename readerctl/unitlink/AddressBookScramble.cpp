/*
 * Converts a unit password to its list-file text and back. Unscrambling reads the multiplier
 * first, since each hexadecimal pair after it can only be undone with it. Input that does not fit
 * gives an empty string, never part of a password.
 */
#include "readerctl/unitlink/AddressBookScramble.h"

#include "platform/base/Format.h"
#include "platform/crypto/SecretBox.h"

#include <optional>

namespace mor::readerctl {

namespace {

std::optional<int> DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    // The base check also turns away the letters A to F in the decimal multiplier.
    if (value < 0 || value >= base) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string ScramblePassword(std::string_view password) {
    if (password.empty() || password.size() > 5) {
        return {};
    }
    const int multiplier = int(crypto::RandomBetween(10, 49));
    std::string stored = std::to_string(multiplier);
    for (size_t k = 1; k <= password.size(); ++k) {
        const int value = static_cast<unsigned char>(password[k - 1]) + int(k) * multiplier;
        stored += Format("%02X", value);
    }
    return stored;
}

std::string UnscramblePassword(std::string_view stored) {
    // Two digits of multiplier plus three or four pairs make 8 or 10 characters.
    if (stored.size() != 8 && stored.size() != 10) {
        return {};
    }
    const auto pair = [&](size_t at, int base) -> std::optional<int> {
        const std::optional<int> high = DigitValue(stored[at], base);
        const std::optional<int> low = DigitValue(stored[at + 1], base);
        if (!high || !low) {
            return std::nullopt;
        }
        return *high * base + *low;
    };
    const std::optional<int> multiplier = pair(0, 10);
    if (!multiplier) {
        return {};
    }
    std::string password;
    for (size_t k = 1; 2 * k < stored.size(); ++k) {
        const std::optional<int> value = pair(2 * k, 16);
        if (!value) {
            return {};
        }
        // "123D4A57" has multiplier 12: 3D is 61 - 12 = 49, 4A is 74 - 24 = 50, 57 is 87 - 36 =
        // 51, which spells "123".
        const int code = *value - int(k) * *multiplier;
        if (code <= 0 || code > 255) {
            return {};
        }
        password += char(code);
    }
    return password;
}

} // namespace mor::readerctl
