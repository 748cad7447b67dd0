/*
 * Turns bytes into one object and back through in-memory archives; a failed load comes back as an
 * error text with no object, and a whole set of loaded objects can be destroyed at once.
 */
#include "site/SiteTestSupport.h"

#include "platform/archive/ArchiveLoad.h"
#include "platform/base/Format.h"

#include <cctype>
#include <gtest/gtest.h>

namespace sitetest {

Loaded ReadOne(const std::vector<std::byte>& bytes) {
    Loaded loaded;
    auto result = LoadArchive(bytes, [&](CArchive& ar) {
        loaded.m_object = ar.ReadObject(nullptr);
        loaded.m_end = ar.Offset();
        loaded.m_loaded = ar.LoadedObjects();
    });
    if (!result) {
        loaded = Loaded{};
        loaded.m_error = result.error().message;
    }
    return loaded;
}

void DeleteAll(const std::vector<CObject*>& objects) {
    // Dropping the ownership links first keeps a destructor in the second loop from deleting an
    // object the list still holds.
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
