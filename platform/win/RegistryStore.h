#pragma once
// The per-user registry: keys, sections and values kept in one store file, in place of the
// Windows registry. Key, section and value names compare without regard to case, as on
// Windows. A damaged or unreadable store gives the defaults (and a logged warning); it is not
// overwritten with defaults unless something is written.

#include "platform/base/Result.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mor::win {

class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path storeFile);

    // $XDG_CONFIG_HOME/morvest/registry.txt (~/.config when unset); MOR_REGISTRY_FILE overrides.
    static std::filesystem::path DefaultStorePath();
    // The process-wide store, opened on first use at DefaultStorePath().
    static RegistryStore& Instance();
    // Points the process-wide store at another file (tests, tools).
    static void SetInstancePath(std::filesystem::path storeFile);

    // A copy: SetInstancePath may re-point the store meanwhile.
    std::filesystem::path path() const;

    int GetInt(std::string_view key, std::string_view section, std::string_view value,
               int defaultValue) const;
    std::string GetString(std::string_view key, std::string_view section, std::string_view value,
                          std::string_view defaultValue) const;
    bool HasValue(std::string_view key, std::string_view section, std::string_view value) const;

    Result<void> WriteInt(std::string_view key, std::string_view section, std::string_view value,
                          int data);
    Result<void> WriteString(std::string_view key, std::string_view section, std::string_view value,
                             std::string_view data);

private:
    std::filesystem::path m_path;

    struct Entry {
        std::string key, section, value; // as first written
        bool isInt = false;
        int number = 0;
        std::string text;
    };
    enum class LoadState {
        None,
        Missing,    // no file yet: defaults, a write creates it
        Loaded,     // every line understood
        Damaged,    // some lines not understood: kept aside and written back as they were
        Unreadable, // the file could not be read: defaults, and writes are refused
        Foreign,    // a store format of a later version: defaults, and writes are refused
    };
    using Names = std::tuple<std::string, std::string, std::string>; // lower case
    struct Contents {
        LoadState state = LoadState::None;
        std::string problem;
        std::vector<Entry> entries;
        std::map<Names, size_t> index;
        std::vector<std::string> keptLines; // damaged lines and comments, byte for byte
    };

    static Contents Parse(const std::string& bytes);
    static std::string Serialize(const Contents& contents);
    Contents ReadContents() const;
    void Reload();
    void WarnAbout(const Contents& contents);
    const Entry* Find(std::string_view key, std::string_view section, std::string_view value) const;
    Result<void> Write(std::string_view key, std::string_view section, std::string_view value,
                       Entry entry);

    mutable std::mutex m_lock;
    Contents m_contents;
    bool m_warned = false;
};

} // namespace mor::win
