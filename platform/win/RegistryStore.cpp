#include "RegistryStore.h"

#include "FileIo.h"
#include "OwnerOnlyFiles.h"
#include "RegistryStoreFormat.h"
#include "Warning.h"
#include "WinPath.h"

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

// An exclusive lock (flock) on "<store>.lock" beside the file the store's path leads to, held
// from reading the store to renaming the new one over it: a link and the file it points to are
// one store under one lock. The lock file stays: removing it would let a writer lock a file
// nobody else sees. scripts/store-set.sh takes the same lock.
class StoreFileLock {
public:
    // `storeFile` is the file itself, its links followed.
    static Result<StoreFileLock> Take(const std::filesystem::path& storeFile) {
        std::filesystem::path lockFile = storeFile;
        lockFile += ".lock";
        int fd = -1;
        do {
            fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return MakeError(Format("cannot open the lock file %s: %s",
                                    MessageNameOf(lockFile).c_str(), ErrnoText(errno).c_str()));
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            return MakeError(Format("cannot lock %s: %s", MessageNameOf(lockFile).c_str(),
                                    ErrnoText(error).c_str()));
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
        store->m_isInstance = true;
        // A program that ends by exit() still saves what its batch held.
        std::atexit(&RegistryStore::FlushInstance);
    }
    return *store;
}

void RegistryStore::SetInstancePath(std::filesystem::path storeFile) {
    std::lock_guard guard(InstanceLock());
    RegistryStore*& store = InstancePointer();
    if (store == nullptr) {
        store = new RegistryStore(std::move(storeFile));
        store->m_isInstance = true;
        std::atexit(&RegistryStore::FlushInstance);
        return;
    }
    // Re-point the existing object so references already handed out stay valid.
    std::lock_guard storeGuard(store->m_lock);
    store->FlushHeld();
    store->m_path = std::move(storeFile);
    store->m_tidied = false;
    store->m_warned = false;
    store->Reload();
}

namespace {

// The batches the thread has open.
thread_local int t_batchDepth = 0;

} // namespace

RegistryStore::SaveBatch::SaveBatch() {
    ++t_batchDepth;
}

RegistryStore::SaveBatch::~SaveBatch() {
    if (--t_batchDepth == 0) {
        FlushInstance();
    }
}

void RegistryStore::FlushInstance() {
    RegistryStore* store = nullptr;
    {
        std::lock_guard guard(InstanceLock());
        store = InstancePointer();
    }
    if (store != nullptr && store->m_holding.load()) {
        std::lock_guard guard(store->m_lock);
        store->FlushHeld();
    }
}

void RegistryStore::FlushHeld() {
    if (m_held.empty()) {
        return;
    }
    const std::vector<std::function<void(StoreContents&)>> held = std::move(m_held);
    m_held.clear();
    m_holding = false;
    if (const Result<void> saved = Save(held); !saved.ok()) {
        ReportWarning(
            Format("%s; %zu change(s) are lost", saved.error().message.c_str(), held.size()));
        m_contents = ReadContents();
    }
}

StoreContents RegistryStore::ReadContents(std::string* bytes) const {
    auto read = ReadFileIfExists(m_path);
    if (!read.ok()) {
        StoreContents unreadable;
        unreadable.state = StoreState::Unreadable;
        unreadable.problem = read.error().message;
        return unreadable;
    }
    if (!read.value().has_value()) {
        StoreContents missing = ParseStore({});
        missing.state = StoreState::Missing;
        return missing;
    }
    StoreContents contents = ParseStore(*read.value());
    if (bytes != nullptr) {
        *bytes = std::move(*read.value());
    }
    return contents;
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
    ReportWarning(Format("settings store %s: %s; %s", MessageNameOf(m_path).c_str(),
                         contents.problem.c_str(), consequence));
}

void RegistryStore::Reload() {
    // The store holds secrets (sealed ones, and whatever a container keeps in clear): one
    // that an older release left open to every local user is closed before it is read.
    if (const Result<bool> narrowed = NarrowToOwner(m_path); !narrowed.ok()) {
        ReportWarning("settings store: " + narrowed.error().message);
    }
    TidyOnce();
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

std::string RegistryStore::GetFileData(std::string_view key, std::string_view section,
                                       std::string_view value,
                                       std::string_view defaultValue) const {
    std::lock_guard guard(m_lock);
    return m_contents.FindFileData(key, section, value).value_or(std::string(defaultValue));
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
    return Change([key = std::string(key), section = std::string(section),
                   value = std::string(value), isInt, number,
                   text = std::move(text)](StoreContents& contents) {
        contents.Set(key, section, value, isInt, number, text);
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
    return Change([key = std::string(key), section = std::string(section), values](
                      StoreContents& contents) { contents.ReplaceSection(key, section, values); });
}

Result<void> RegistryStore::DeleteSection(std::string_view key, std::string_view section) {
    if (key.empty() || section.empty()) {
        return MakeError("settings store: key and section names must not be empty");
    }
    return Change([key = std::string(key), section = std::string(section)](
                      StoreContents& contents) { contents.Erase(key, section, {}, true); });
}

Result<void> RegistryStore::DeleteValue(std::string_view key, std::string_view section,
                                        std::string_view value) {
    if (key.empty() || section.empty() || value.empty()) {
        return MakeError("settings store: key, section and value names must not be empty");
    }
    return Change([key = std::string(key), section = std::string(section),
                   value = std::string(value)](StoreContents& contents) {
        contents.Erase(key, section, value, false);
    });
}

Result<void> RegistryStore::Change(const std::function<void(StoreContents&)>& change) {
    std::lock_guard guard(m_lock);
    if (m_isInstance && t_batchDepth > 0) {
        if (m_contents.state == StoreState::Unreadable || m_contents.state == StoreState::Foreign) {
            return MakeError(Format("settings store %s not written: %s",
                                    MessageNameOf(m_path).c_str(), m_contents.problem.c_str()));
        }
        change(m_contents);
        m_held.push_back(change);
        m_holding = true;
        return Ok();
    }
    // Whatever was held goes first, so the changes reach the file in the order made.
    std::vector<std::function<void(StoreContents&)>> changes = m_held;
    changes.push_back(change);
    Result<void> saved = Save(changes);
    if (saved.ok()) {
        m_held.clear();
        m_holding = false;
    }
    return saved;
}

Result<void> RegistryStore::Save(const std::vector<std::function<void(StoreContents&)>>& changes) {
    const std::string shown = MessageNameOf(m_path);
    // Through a link, the file it points to: its folder, its lock and the file a save replaces.
    const Result<std::filesystem::path> target = ResolveLinks(m_path);
    if (!target.ok()) {
        return MakeError(Format("settings store %s not written: %s", shown.c_str(),
                                target.error().message.c_str()));
    }
    if (const Result<void> folder = MakeOwnerOnlyFolders(target.value().parent_path());
        !folder.ok()) {
        return MakeError(Format("settings store %s not written: %s", shown.c_str(),
                                folder.error().message.c_str()));
    }
    // Start from the file as it is now, so values written meanwhile by another process are
    // kept, then make the changes and save the whole store atomically. The lock file keeps
    // another writer from doing the same in between and saving without these changes.
    const Result<StoreFileLock> fileLock = StoreFileLock::Take(target.value());
    if (!fileLock.ok()) {
        return MakeError(Format("settings store %s not written: %s", shown.c_str(),
                                fileLock.error().message.c_str()));
    }
    TidyOnce();
    std::string before;
    StoreContents contents = ReadContents(&before);
    WarnAbout(contents);
    if (contents.state == StoreState::Unreadable || contents.state == StoreState::Foreign) {
        return MakeError(
            Format("settings store %s not written: %s", shown.c_str(), contents.problem.c_str()));
    }
    for (const auto& change : changes) {
        change(contents);
    }
    // Values written back as they stood change nothing: the file is left as it is.
    std::string after = SerializeStore(contents);
    if (contents.state == StoreState::Missing || after != before) {
        if (auto saved = WriteFileAtomically(target.value(), after, FileAccess::OwnerOnly);
            !saved.ok()) {
            return MakeError("settings store not written: " + saved.error().message);
        }
    }
    if (contents.state == StoreState::Missing) {
        contents.state = StoreState::Loaded;
    }
    m_contents = std::move(contents);
    return Ok();
}

void RegistryStore::TidyOnce() {
    if (m_tidied) {
        return;
    }
    m_tidied = true;
    // Full copies that a save cut short by a crash left beside the store; a live process's
    // save in progress is left alone.
    static_cast<void>(RemoveStaleTempFiles(m_path));
}

} // namespace mor::win
