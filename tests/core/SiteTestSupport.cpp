/*
 * Turns hex text into bytes and back, and passes single objects through an archive held in memory.
 * ReadOne fills a Loaded with the top object, the offset behind it and the list of objects the
 * load created, or with the error text alone. DeleteAll frees such a list, and WriteOne goes the
 * other way, from an object to the bytes of a new archive.
 */
#include "SiteTestSupport.h"

#include "platform/archive/ArchiveLoad.h"
#include "platform/base/Format.h"

#include <cctype>
#include <gtest/gtest.h>

namespace sitetest {

std::vector<std::byte> Hex(std::string_view text) {
    std::vector<std::byte> bytes;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            continue;
        }
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        EXPECT_GE(digit, 0) << "not a hex digit: " << c;
        if (digit < 0) {
            continue;
        }
        // high holds the first digit of a pair and is -1 between pairs, so "4D" gives 4 * 16 + 13
        // = 77. Blanks may even split a pair.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::byte>(high * 16 + digit));
            high = -1;
        }
    }
    EXPECT_LT(high, 0) << "odd number of hex digits";
    return bytes;
}

std::string ToHex(const std::vector<std::byte>& bytes) {
    std::string out;
    for (std::byte b : bytes) {
        out += mor::Format("%02X ", static_cast<unsigned>(b));
    }
    return out;
}

Loaded ReadOne(const std::vector<std::byte>& bytes) {
    Loaded loaded;
    auto result = LoadArchive(bytes, [&](CArchive& ar) {
        loaded.m_object = ar.ReadObject(nullptr);
        loaded.m_end = ar.Offset();
        loaded.m_loaded = ar.LoadedObjects();
    });
    // The callback may have filled some fields before the error, so all are reset and no pointer
    // from a failed load gets out.
    if (!result) {
        loaded = Loaded{};
        loaded.m_error = result.error().message;
    }
    return loaded;
}

void DeleteAll(const std::vector<CObject*>& objects) {
    // Every object lets go of what it owns before the first delete. In a single pass an owner's
    // destructor could free an object that is in the list too.
    for (CObject* object : objects) {
        object->ForgetOwnedObjects();
    }
    for (CObject* object : objects) {
        delete object;
    }
}

std::vector<std::byte> WriteOne(const CObject* object) {
    auto stored = StoreArchive([&](CArchive& ar) { ar.WriteObject(object); });
    EXPECT_TRUE(stored.ok()) << (stored.ok() ? "" : stored.error().message);
    return stored.ok() ? stored.value() : std::vector<std::byte>{};
}

} // namespace sitetest
