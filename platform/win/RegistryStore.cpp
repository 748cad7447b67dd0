#include "RegistryStore.h"

#include "FileIo.h"
#include "OwnerOnlyFiles.h"
#include "RegistryStoreFormat.h"
#include "Warning.h"

#include "platform/base/Format.h"

#include "SysCalls.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace mor::win {
namespace {

// An exclusive lock on "<store>.lock", held from reading the store to renaming the new one
// over it. The lock file stays: removing it would let a writer lock a file nobody else sees.
class StoreFileLock {
public:
    static Result<StoreFileLock> Take(const std::filesystem::path& storeFile) {
        std::filesystem::path lockFile = storeFile;
        lockFile += ".lock";
        int fd = -1;
        do {
            fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return MakeError(Format("cannot open the lock file %s: %s", lockFile.c_str(),
                                    ErrnoText(errno).c_str()));
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            return MakeError(
                Format("cannot lock %s: %s", lockFile.c_str(), ErrnoText(error).c_str()));
        }
        return StoreFileLock(fd);
    }

    StoreFileLock(StoreFileLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    StoreFileLock& operator=(StoreFileLock&&) = delete;
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;
    // Closing the file releases the lock.
    ~StoreFileLock() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

private:
    explicit StoreFileLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

} // namespace

RegistryStore::RegistryStore(std::filesystem::path storeFile) : m_path(std::move(storeFile)) {
    std::lock_guard guard(m_lock);
    Reload();
}

std::filesystem::path RegistryStore::path() const {
    std::lock_guard guard(m_lock);
    return m_path;
}

std::filesystem::path RegistryStore::DefaultStorePath() {
    if (const char* file = std::getenv("MOR_REGISTRY_FILE"); file != nullptr && *file != '\0') {
        return file;
    }
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            const passwd* entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        config = std::filesystem::path(home != nullptr ? home : ".") / ".config";
    }
    return config / "morvest" / "registry.txt";
}

namespace {

std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

// Never destroyed, so a thread that reads settings during exit never finds it gone.
RegistryStore*& InstancePointer() {
    static RegistryStore* store = nullptr;
    return store;
}

} // namespace

RegistryStore& RegistryStore::Instance() {
    std::lock_guard guard(InstanceLock());
    RegistryStore*& store = InstancePointer();
    if (store == nullptr) {
        store = new RegistryStore(DefaultStorePath());
    }
    return *store;
}

void RegistryStore::SetInstancePath(std::filesystem::path storeFile) {
    std::lock_guard guard(InstanceLock());
    RegistryStore*& store = InstancePointer();
    if (store == nullptr) {
        store = new RegistryStore(std::move(storeFile));
        return;
    }
    // Re-point the existing object so references already handed out stay valid.
    std::lock_guard storeGuard(store->m_lock);
    store->m_path = std::move(storeFile);
    store->m_warned = false;
    store->Reload();
}

StoreContents RegistryStore::ReadContents() const {
    auto bytes = ReadFileIfExists(m_path);
    if (!bytes.ok()) {
        StoreContents unreadable;
        unreadable.state = StoreState::Unreadable;
        unreadable.problem = bytes.error().message;
        return unreadable;
    }
    if (!bytes.value().has_value()) {
        StoreContents missing;
        missing.state = StoreState::Missing;
        return missing;
    }
    return ParseStore(*bytes.value());
}

void RegistryStore::WarnAbout(const StoreContents& contents) {
    const bool troubled = contents.state == StoreState::Damaged ||
                          contents.state == StoreState::Unreadable ||
                          contents.state == StoreState::Foreign;
    if (!troubled) {
        m_warned = false;
        return;
    }
    if (m_warned) {
        return;
    }
    m_warned = true;
    const char* consequence = contents.state == StoreState::Damaged
                                  ? "the values that could be read are used"
                                  : "defaults are used and the file is left as it is";
    ReportWarning(
        Format("settings store %s: %s; %s", m_path.c_str(), contents.problem.c_str(), consequence));
}

void RegistryStore::Reload() {
    // The store holds secrets (sealed ones, and whatever a container keeps in clear): one
    // that an older release left open to every local user is closed before it is read.
    if (const Result<bool> narrowed = NarrowToOwner(m_path); !narrowed.ok()) {
        ReportWarning("settings store: " + narrowed.error().message);
    }
    StoreContents contents = ReadContents();
    WarnAbout(contents);
    m_contents = std::move(contents);
}

int RegistryStore::GetInt(std::string_view key, std::string_view section, std::string_view value,
                          int defaultValue) const {
    std::lock_guard guard(m_lock);
    const StoreEntry* entry = m_contents.Find(key, section, value);
    if (entry == nullptr) {
        return defaultValue;
    }
    if (entry->isInt) {
        return entry->number;
    }
    int number = 0;
    return ParseStoreInt(TrimBlanks(entry->text), number) ? number : defaultValue;
}

std::string RegistryStore::GetString(std::string_view key, std::string_view section,
                                     std::string_view value, std::string_view defaultValue) const {
    std::lock_guard guard(m_lock);
    const StoreEntry* entry = m_contents.Find(key, section, value);
    if (entry == nullptr) {
        return std::string(defaultValue);
    }
    return entry->isInt ? std::to_string(entry->number) : entry->text;
}

bool RegistryStore::HasValue(std::string_view key, std::string_view section,
                             std::string_view value) const {
    std::lock_guard guard(m_lock);
    return m_contents.Find(key, section, value) != nullptr;
}

Result<void> RegistryStore::WriteInt(std::string_view key, std::string_view section,
                                     std::string_view value, int data) {
    return Write(key, section, value, true, data, {});
}

Result<void> RegistryStore::WriteString(std::string_view key, std::string_view section,
                                        std::string_view value, std::string_view data) {
    return Write(key, section, value, false, 0, std::string(data));
}

Result<void> RegistryStore::Write(std::string_view key, std::string_view section,
                                  std::string_view value, bool isInt, int number,
                                  std::string text) {
    if (key.empty() || section.empty() || value.empty()) {
        return MakeError("settings store: key, section and value names must not be empty");
    }
    return Change([&](StoreContents& contents) {
        contents.Set(key, section, value, isInt, number, std::move(text));
    });
}

Result<void>
RegistryStore::ReplaceSection(std::string_view key, std::string_view section,
                              const std::vector<std::pair<std::string, std::string>>& values) {
    if (key.empty() || section.empty()) {
        return MakeError("settings store: key and section names must not be empty");
    }
    for (const auto& [name, data] : values) {
        if (name.empty()) {
            return MakeError("settings store: value names must not be empty");
        }
    }
    return Change([&](StoreContents& contents) {
        const auto lower = [](std::string_view text) {
            std::string folded(text);
            for (char& c : folded) {
                c = char(std::tolower(static_cast<unsigned char>(c)));
            }
            return folded;
        };
        const std::string keyName = lower(key);
        const std::string sectionName = lower(section);
        StoreContents kept;
        kept.state = contents.state;
        kept.problem = contents.problem;
        kept.keptLines = contents.keptLines;
        for (StoreEntry& entry : contents.entries) {
            if (lower(entry.key) == keyName && lower(entry.section) == sectionName) {
                continue;
            }
            kept.Set(entry.key, entry.section, entry.value, entry.isInt, entry.number,
                     std::move(entry.text));
        }
        for (const auto& [name, data] : values) {
            kept.Set(key, section, name, false, 0, data);
        }
        contents = std::move(kept);
    });
}

Result<void> RegistryStore::DeleteSection(std::string_view key, std::string_view section) {
    if (key.empty() || section.empty()) {
        return MakeError("settings store: key and section names must not be empty");
    }
    return Change([&](StoreContents& contents) { contents.Erase(key, section, {}, true); });
}

Result<void> RegistryStore::DeleteValue(std::string_view key, std::string_view section,
                                        std::string_view value) {
    if (key.empty() || section.empty() || value.empty()) {
        return MakeError("settings store: key, section and value names must not be empty");
    }
    return Change([&](StoreContents& contents) { contents.Erase(key, section, value, false); });
}

Result<void> RegistryStore::Change(const std::function<void(StoreContents&)>& change) {
    std::lock_guard guard(m_lock);
    if (const Result<void> folder = MakeOwnerOnlyFolders(m_path.parent_path()); !folder.ok()) {
        return MakeError(Format("settings store %s not written: %s", m_path.c_str(),
                                folder.error().message.c_str()));
    }
    // Start from the file as it is now, so values written meanwhile by another process are
    // kept, then make the change and save the whole store atomically. The lock file keeps
    // another writer from doing the same in between and saving without this change.
    const Result<StoreFileLock> fileLock = StoreFileLock::Take(m_path);
    if (!fileLock.ok()) {
        return MakeError(Format("settings store %s not written: %s", m_path.c_str(),
                                fileLock.error().message.c_str()));
    }
    StoreContents contents = ReadContents();
    WarnAbout(contents);
    if (contents.state == StoreState::Unreadable || contents.state == StoreState::Foreign) {
        return MakeError(
            Format("settings store %s not written: %s", m_path.c_str(), contents.problem.c_str()));
    }
    change(contents);
    if (auto saved = WriteFileAtomically(m_path, SerializeStore(contents), FileAccess::OwnerOnly);
        !saved.ok()) {
        return MakeError("settings store not written: " + saved.error().message);
    }
    if (contents.state == StoreState::Missing) {
        contents.state = StoreState::Loaded;
    }
    m_contents = std::move(contents);
    return Ok();
}

} // namespace mor::win
