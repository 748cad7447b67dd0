#pragma once
// Helpers of the site class tests: hex fixtures, reading one object from an archive and
// writing one back.

#include "platform/archive/Archive.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sitetest {

// Bytes from hex text; blanks between digits are ignored.
std::vector<std::byte> Hex(std::string_view text);
std::string ToHex(const std::vector<std::byte>& bytes);

struct Loaded {
    CObject* m_object = nullptr;    // the top object, null on error
    std::string m_error;            // empty on success
    size_t m_end = 0;               // offset after the object
    std::vector<CObject*> m_loaded; // every object the load created
};

// Reads one object reference (any class) from the bytes.
Loaded ReadOne(const std::vector<std::byte>& bytes);
// Deletes each object once, as a failed load does.
void DeleteAll(const std::vector<CObject*>& objects);

// As ReadOne, but the caller takes the top object, which must be a T that read every byte;
// objects that it does not own are the caller's to delete.
template <class T>
std::unique_ptr<T> ReadAs(const std::vector<std::byte>& bytes) {
    Loaded loaded = ReadOne(bytes);
    auto* object = dynamic_cast<T*>(loaded.m_object);
    if (object == nullptr || loaded.m_end != bytes.size()) {
        DeleteAll(loaded.m_loaded); // the caller's assertion reports it
        return nullptr;
    }
    return std::unique_ptr<T>(object);
}

// One object stored alone in a new archive.
std::vector<std::byte> WriteOne(const CObject* object);

} // namespace sitetest
