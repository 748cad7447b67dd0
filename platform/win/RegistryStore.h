#pragma once
// The per-user registry: keys, sections and values kept in one store file, in place of the
// Windows registry. Key, section and value names compare without regard to case, as on
// Windows. A damaged or unreadable store gives the defaults (and a logged warning); it is not
// overwritten with defaults unless something is written.
//
// Each change saves the whole store, atomically. A program that changes several values in one
// step (its start-up, one user action) holds its changes in a SaveBatch and saves them once.
// A save locks the file the store's path leads to ("<target>.lock" beside the file a link
// points to), so every path of one store, scripts/store-set.sh too, takes one lock.

#include "platform/base/Result.h"
#include "platform/win/RegistryStoreFormat.h"

#include <atomic>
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
    // Points the process-wide store at another file (tests, tools). Changes held for the old
    // file are saved there first.
    static void SetInstancePath(std::filesystem::path storeFile);

    // While one lives, the changes that the thread which made it makes to the process-wide
    // store are read back at once and held; they are saved together, in one atomic save, at
    // FlushInstance() and when the last batch ends. Changes from other threads save at once.
    class SaveBatch {
    public:
        SaveBatch();
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;
    };
    // Saves the changes the process-wide store holds, if it exists and holds any. A save that
    // fails is reported as a warning; the held changes are then lost and the store reads the
    // file again.
    static void FlushInstance();

    // A copy: SetInstancePath may re-point the store meanwhile.
    std::filesystem::path path() const;

    int GetInt(std::string_view key, std::string_view section, std::string_view value,
               int defaultValue) const;
    std::string GetString(std::string_view key, std::string_view section, std::string_view value,
                          std::string_view defaultValue) const;
    bool HasValue(std::string_view key, std::string_view section, std::string_view value) const;
    // The data as the store file holds it (UTF-8 by convention), never read as 1252 in
    // between: for a value that names a device or a file of this machine, whose name may hold
    // a character beyond 1252.
    std::string GetFileData(std::string_view key, std::string_view section, std::string_view value,
                            std::string_view defaultValue) const;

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

    // The store as the file holds it now; `bytes`, when given, gets the file's bytes.
    StoreContents ReadContents(std::string* bytes = nullptr) const;
    // Saves the held changes; m_lock is held.
    void FlushHeld();
    // Removes, once for each file, what saves cut short by a crash left beside it.
    void TidyOnce();
    void Reload();
    void WarnAbout(const StoreContents& contents);
    Result<void> Write(std::string_view key, std::string_view section, std::string_view value,
                       bool isInt, int number, std::string text);
    // Reads the file as it is now, applies `change` and saves the whole store atomically; or,
    // in a batch, applies it to the values read and holds it.
    Result<void> Change(const std::function<void(StoreContents&)>& change);
    // The same for changes in order, without a batch; m_lock is held.
    Result<void> Save(const std::vector<std::function<void(StoreContents&)>>& changes);

    mutable std::mutex m_lock;
    StoreContents m_contents;
    bool m_warned = false;
    bool m_isInstance = false; // the process-wide store, whose changes a batch holds
    bool m_tidied = false;     // what an interrupted save left has been looked for
    std::vector<std::function<void(StoreContents&)>> m_held;
    // Whether m_held is not empty, read without the lock: a flush with nothing to save never
    // waits for another thread's save.
    std::atomic<bool> m_holding{false};
};

} // namespace mor::win
