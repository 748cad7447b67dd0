// Reads outside bytes as a sequence of object references (the framework's collections are the
// classes known here). A damaged input must end in one clean error with every created object
// deleted (an exception of any other kind is a fault of the reader and fails the run); an
// accepted one must write back and read again to the same bytes.
#include "fuzz/FuzzChecks.h"
#include "platform/archive/ArchiveLoad.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr int kMaxTopLevelObjects = 1000;

struct Read {
    std::vector<CObject*> top;     // the references read, in order
    std::vector<CObject*> created; // every object created, each deleted once
    ~Read() {
        for (CObject* object : created) {
            delete object;
        }
    }
};

bool ReadAll(std::span<const std::byte> bytes, Read& read) {
    auto result = LoadArchive(bytes, [&](CArchive& ar) {
        for (int i = 0; i < kMaxTopLevelObjects && ar.BytesLeft() > 0; ++i) {
            read.top.push_back(ar.ReadObject(nullptr));
        }
        read.created = ar.LoadedObjects();
    });
    if (!result.ok() && result.error().message.empty()) {
        fuzzcheck::Fail("a failed read gives no reason");
    }
    return result.ok();
}

std::vector<std::byte> WriteAll(const Read& read) {
    auto stored = StoreArchive([&](CArchive& ar) {
        for (const CObject* object : read.top) {
            ar.WriteObject(object);
        }
    });
    if (!stored.ok()) {
        fuzzcheck::Fail("objects read could not be written");
    }
    return std::move(stored).value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    fuzzcheck::NoException([&] {
        Read first;
        if (!ReadAll(bytes, first)) {
            return;
        }
        const std::vector<std::byte> written = WriteAll(first);
        Read second;
        if (!ReadAll(written, second) || WriteAll(second) != written) {
            fuzzcheck::Fail("written, read and written again: different bytes");
        }
    });
    return 0;
}
