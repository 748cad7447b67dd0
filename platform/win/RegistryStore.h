#pragma once
// The per-user registry: keys, sections and values kept in one store file, in place of the
// Windows registry. Key, section and value names compare without regard to case, as on
// Windows. A damaged or unreadable store gives the defaults (and a logged warning); it is not
// overwritten with defaults unless something is written.

#include "platform/base/Result.h"
#include "platform/win/RegistryStoreFormat.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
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
    // Every value of a section replaced by `values` (text values, in order) in one save: the
    // old section stays whole when the save fails.
    Result<void> ReplaceSection(std::string_view key, std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values);

    // Removes a section's values and those of every section below it (its name, a backslash
    // and more); a section without values is no error.
    Result<void> DeleteSection(std::string_view key, std::string_view section);
    Result<void> DeleteValue(std::string_view key, std::string_view section,
                             std::string_view value);

private:
    std::filesystem::path m_path;

    StoreContents ReadContents() const;
    void Reload();
    void WarnAbout(const StoreContents& contents);
    Result<void> Write(std::string_view key, std::string_view section, std::string_view value,
                       bool isInt, int number, std::string text);
    // Reads the file as it is now, applies `change` and saves the whole store atomically.
    Result<void> Change(const std::function<void(StoreContents&)>& change);

    mutable std::mutex m_lock;
    StoreContents m_contents;
    bool m_warned = false;
};

} // namespace mor::win
