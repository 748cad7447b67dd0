#pragma once
// Helpers of the site class tests: hex fixtures, reading one object from an archive and
// writing one back.

#include "platform/archive/Archive.h"
#include "support/HexFixture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sitetest {

using fixture::Hex;
using fixture::ToHex;

// The iconic file of one map "Lobby" with picture lobby.bmp, all words 0, no sites: 68 bytes.
inline constexpr const char* kLobbyFile =
    "0000"                      // m_AlarmSites: none
    "0000"                      // m_OffMapAlarms: none
    "0100"                      // m_Plans: one map
    "05 4C6F626279"             // key "Lobby"
    "FFFF 0100 0500 43506C616E" // new class, schema 1, "CPlan"
    "00000000 00000000"         // x, y
    "09 6C6F6262792E626D70"     // m_String1 "lobby.bmp"
    "05 4C6F626279"             // m_String2 "Lobby"
    "00 00"                     // m_String3, m_String4 empty
    "0000 0000 0000 0000"       // the four words
    "0D"                        // type tag 13
    "0000"                      // empty site list
    "0000"                      // m_Cameras: none
    "0000"                      // m_AuxSites: none
    "0000"                      // m_MonitorScreen: none
    "0000";                     // m_Switchers: none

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
