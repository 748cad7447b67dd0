#include "RegistryStore.h"

#include "FileIo.h"
#include "Warning.h"

#include "platform/base/Format.h"

#include "SysCalls.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

// Store file layout, one value per line, so damage to one line costs only that line:
//
//   #MORREG 1
//   <key> TAB <section> TAB <value name> TAB int|str TAB <data>
//
// Names and string data escape backslash, tab, CR and LF as \\ \t \r \n and other control
// bytes as \xHH; bytes from 0x80 up are stored as they are (single-byte text). An int is
// signed decimal. Lines starting with '#' are comments. Lines that cannot be read are kept
// aside and written back unchanged, so a save never loses them.

namespace mor::win {
namespace {

constexpr std::string_view kHeader = "#MORREG 1";
constexpr std::string_view kHeaderPrefix = "#MORREG ";

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += Format("\\x%02X", byte);
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            if (i + 2 >= text.size()) {
                return false;
            }
            const int high = mor::HexDigitValue(text[i + 1]);
            const int low = mor::HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool ParseInt(std::string_view text, int& number) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    return !text.empty() && ec == std::errc() && ptr == end;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// An exclusive lock on "<store>.lock", held from reading the store to renaming the new one
// over it. The lock file stays: removing it would let a writer lock a file nobody else sees.
class StoreFileLock {
public:
    static Result<StoreFileLock> Take(const std::filesystem::path& storeFile) {
        std::filesystem::path lockFile = storeFile;
        lockFile += ".lock";
        int fd = -1;
        do {
            fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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

RegistryStore::Contents RegistryStore::Parse(const std::string& bytes) {
    Contents contents;
    contents.state = LoadState::Loaded;
    size_t damaged = 0;
    size_t firstDamaged = 0;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string raw = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1); // a store edited with a Windows editor
        }
        if (line.empty()) {
            continue;
        }
        if (line.substr(0, kHeaderPrefix.size()) == kHeaderPrefix) {
            if (line != kHeader) {
                Contents foreign;
                foreign.state = LoadState::Foreign;
                foreign.problem =
                    Format("store format \"%.*s\" is not known", int(line.size()), line.data());
                return foreign;
            }
            continue;
        }
        if (line.front() == '#') {
            contents.keptLines.push_back(raw);
            continue;
        }
        std::string_view fields[5];
        size_t count = 0;
        std::string_view rest = line;
        bool tooMany = false;
        for (;;) {
            const size_t tab = rest.find('\t');
            if (count == 5) {
                tooMany = true;
                break;
            }
            fields[count++] = rest.substr(0, tab);
            if (tab == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(tab + 1);
        }
        Entry entry;
        bool good = !tooMany && count == 5 && Unescape(fields[0], entry.key) &&
                    Unescape(fields[1], entry.section) && Unescape(fields[2], entry.value) &&
                    !entry.key.empty() && !entry.section.empty() && !entry.value.empty();
        if (good && fields[3] == "int") {
            entry.isInt = true;
            good = ParseInt(fields[4], entry.number);
        } else if (good && fields[3] == "str") {
            good = Unescape(fields[4], entry.text);
        } else {
            good = false;
        }
        if (!good) {
            if (damaged++ == 0) {
                firstDamaged = lineNumber;
            }
            contents.keptLines.push_back(raw);
            continue;
        }
        Names names{ToLowerAscii(entry.key), ToLowerAscii(entry.section),
                    ToLowerAscii(entry.value)};
        if (auto found = contents.index.find(names); found != contents.index.end()) {
            // A later line for the same value wins; the case first written stays.
            Entry& old = contents.entries[found->second];
            entry.key = old.key;
            entry.section = old.section;
            entry.value = old.value;
            old = std::move(entry);
        } else {
            contents.index.emplace(std::move(names), contents.entries.size());
            contents.entries.push_back(std::move(entry));
        }
    }
    if (damaged > 0) {
        contents.state = LoadState::Damaged;
        contents.problem =
            Format("%zu line(s) not understood, the first is line %zu; they are kept as they are",
                   damaged, firstDamaged);
    }
    return contents;
}

std::string RegistryStore::Serialize(const Contents& contents) {
    std::string out(kHeader);
    out += '\n';
    for (const Entry& entry : contents.entries) {
        out += Escape(entry.key);
        out += '\t';
        out += Escape(entry.section);
        out += '\t';
        out += Escape(entry.value);
        out += entry.isInt ? "\tint\t" : "\tstr\t";
        out += entry.isInt ? std::to_string(entry.number) : Escape(entry.text);
        out += '\n';
    }
    for (const std::string& line : contents.keptLines) {
        out += line;
        out += '\n';
    }
    return out;
}

RegistryStore::Contents RegistryStore::ReadContents() const {
    auto bytes = ReadFileIfExists(m_path);
    if (!bytes.ok()) {
        Contents unreadable;
        unreadable.state = LoadState::Unreadable;
        unreadable.problem = bytes.error().message;
        return unreadable;
    }
    if (!bytes.value().has_value()) {
        Contents missing;
        missing.state = LoadState::Missing;
        return missing;
    }
    return Parse(*bytes.value());
}

void RegistryStore::WarnAbout(const Contents& contents) {
    const bool troubled = contents.state == LoadState::Damaged ||
                          contents.state == LoadState::Unreadable ||
                          contents.state == LoadState::Foreign;
    if (!troubled) {
        m_warned = false;
        return;
    }
    if (m_warned) {
        return;
    }
    m_warned = true;
    const char* consequence = contents.state == LoadState::Damaged
                                  ? "the values that could be read are used"
                                  : "defaults are used and the file is left as it is";
    ReportWarning(
        Format("settings store %s: %s; %s", m_path.c_str(), contents.problem.c_str(), consequence));
}

void RegistryStore::Reload() {
    Contents contents = ReadContents();
    WarnAbout(contents);
    m_contents = std::move(contents);
}

const RegistryStore::Entry* RegistryStore::Find(std::string_view key, std::string_view section,
                                                std::string_view value) const {
    const Names names{ToLowerAscii(key), ToLowerAscii(section), ToLowerAscii(value)};
    const auto found = m_contents.index.find(names);
    return found == m_contents.index.end() ? nullptr : &m_contents.entries[found->second];
}

int RegistryStore::GetInt(std::string_view key, std::string_view section, std::string_view value,
                          int defaultValue) const {
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(key, section, value);
    if (entry == nullptr) {
        return defaultValue;
    }
    if (entry->isInt) {
        return entry->number;
    }
    int number = 0;
    return ParseInt(Trim(entry->text), number) ? number : defaultValue;
}

std::string RegistryStore::GetString(std::string_view key, std::string_view section,
                                     std::string_view value, std::string_view defaultValue) const {
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(key, section, value);
    if (entry == nullptr) {
        return std::string(defaultValue);
    }
    return entry->isInt ? std::to_string(entry->number) : entry->text;
}

bool RegistryStore::HasValue(std::string_view key, std::string_view section,
                             std::string_view value) const {
    std::lock_guard guard(m_lock);
    return Find(key, section, value) != nullptr;
}

Result<void> RegistryStore::WriteInt(std::string_view key, std::string_view section,
                                     std::string_view value, int data) {
    Entry entry;
    entry.isInt = true;
    entry.number = data;
    return Write(key, section, value, std::move(entry));
}

Result<void> RegistryStore::WriteString(std::string_view key, std::string_view section,
                                        std::string_view value, std::string_view data) {
    Entry entry;
    entry.text = std::string(data);
    return Write(key, section, value, std::move(entry));
}

Result<void> RegistryStore::Write(std::string_view key, std::string_view section,
                                  std::string_view value, Entry entry) {
    if (key.empty() || section.empty() || value.empty()) {
        return MakeError("settings store: key, section and value names must not be empty");
    }
    std::lock_guard guard(m_lock);
    std::error_code ignored;
    std::filesystem::create_directories(m_path.parent_path(), ignored);
    // Start from the file as it is now, so values written meanwhile by another process are
    // kept, then change the one value and save the whole store atomically. The lock file keeps
    // another writer from doing the same in between and saving without this value.
    const Result<StoreFileLock> fileLock = StoreFileLock::Take(m_path);
    if (!fileLock.ok()) {
        return MakeError(Format("settings store %s not written: %s", m_path.c_str(),
                                fileLock.error().message.c_str()));
    }
    Contents contents = ReadContents();
    WarnAbout(contents);
    if (contents.state == LoadState::Unreadable || contents.state == LoadState::Foreign) {
        return MakeError(
            Format("settings store %s not written: %s", m_path.c_str(), contents.problem.c_str()));
    }
    Names names{ToLowerAscii(key), ToLowerAscii(section), ToLowerAscii(value)};
    if (auto found = contents.index.find(names); found != contents.index.end()) {
        Entry& old = contents.entries[found->second];
        old.isInt = entry.isInt;
        old.number = entry.number;
        old.text = std::move(entry.text);
    } else {
        entry.key = std::string(key);
        entry.section = std::string(section);
        entry.value = std::string(value);
        contents.index.emplace(std::move(names), contents.entries.size());
        contents.entries.push_back(std::move(entry));
    }
    if (auto saved = WriteFileAtomically(m_path, Serialize(contents)); !saved.ok()) {
        return MakeError("settings store not written: " + saved.error().message);
    }
    if (contents.state == LoadState::Missing) {
        contents.state = LoadState::Loaded;
    }
    m_contents = std::move(contents);
    return Ok();
}

} // namespace mor::win
