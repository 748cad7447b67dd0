#include "FileIo.h"

#include "HandleReleaser.h"
#include "SysCalls.h"
#include "Warning.h"
#include "WinPath.h"

#include "platform/base/Format.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace mor::win {
namespace {

// An error's text is the system's, so the file in it is named by MessageNameOf.
Error SystemError(std::string_view what, const std::filesystem::path& file, int error) {
    return MakeError(Format("%.*s %s: %s", int(what.size()), what.data(),
                            MessageNameOf(file).c_str(), ErrnoText(error).c_str()));
}

int OpenRetrying(const char* path, int flags, unsigned mode) {
    for (;;) {
        const int fd = Sys().open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// Writes everything, retrying EINTR and completing short writes. Returns the bytes written;
// `error` is 0 when all went out.
size_t WriteAll(int fd, std::string_view bytes, int& error) {
    size_t done = 0;
    error = 0;
    while (done < bytes.size()) {
        const long n = Sys().write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing would loop for ever: treat it as a full disk.
        error = n < 0 ? errno : ENOSPC;
        break;
    }
    return done;
}

int FsyncRetrying(int fd) {
    for (;;) {
        if (Sys().fsync(fd) == 0) {
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

std::atomic<unsigned> g_tempCounter{0};

} // namespace

Result<std::filesystem::path> ResolveLinks(const std::filesystem::path& file) {
    constexpr int kMaxLinks = 40; // as the system's own limit on links followed in one path
    std::filesystem::path target = file;
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        if (followed == kMaxLinks) {
            return SystemError("cannot follow the links of", file, ELOOP);
        }
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error) {
            return SystemError("cannot follow the link", target, error.value());
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
}

namespace {

// The temporary files of a save of `file` are named this, then "<process id>-<counter>".
// A name too long for that (a file system takes 255 bytes a name) is cut, at a character's
// start, and a digest of the whole name keeps two such names apart: "<start>~<digest>".
std::string TempPrefixFor(const std::filesystem::path& file) {
    constexpr size_t kNameMax = 255;
    constexpr size_t kLongestEnd = 21; // "<process id>-<counter>": 10 digits, '-', 10 digits
    constexpr size_t kDigest = 9;      // "~" and 8 hexadecimal digits
    const std::string name = file.filename().string();
    const std::string_view tmp = ".tmp-";
    // Appended piece by piece: g++ 12 warns (-Wrestrict, wrongly) on "." + std::string.
    std::string prefix = ".";
    if (1 + name.size() + tmp.size() + kLongestEnd <= kNameMax) {
        prefix += name;
    } else {
        size_t cut = kNameMax - 1 - tmp.size() - kLongestEnd - kDigest;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a UTF-8 character
        }
        uint32_t digest = 2166136261u; // FNV-1a
        for (const char c : name) {
            digest = (digest ^ uint8_t(c)) * 16777619u;
        }
        prefix += name.substr(0, cut);
        prefix += Format("~%08x", unsigned(digest));
    }
    prefix += tmp;
    return prefix;
}

// A path the file system cannot name (a name over 255 bytes, a path over 4095): refused when
// it is given, before anything is made, rather than at the rename after a long write.
bool NameTooLong(const std::filesystem::path& file) {
    constexpr size_t kNameMax = 255;
    constexpr size_t kPathMax = 4095; // PATH_MAX less its NUL
    if (file.native().size() > kPathMax) {
        return true;
    }
    for (const std::filesystem::path& part : file) {
        if (part.native().size() > kNameMax) {
            return true;
        }
    }
    return false;
}

std::filesystem::path TempPathFor(const std::filesystem::path& file) {
    const std::string name =
        TempPrefixFor(file) + Format("%ld-%u", long(::getpid()), g_tempCounter.fetch_add(1));
    return file.parent_path() / name;
}

// The process id in a temporary file's name after its prefix ("<id>-<counter>"), or -1.
long ProcessIdOfTempName(std::string_view rest) {
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) {
        return -1;
    }
    long pid = -1;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc() || end != rest.data() + dash || pid <= 0 || pid > 0x7FFFFFFF) {
        return -1;
    }
    const std::string_view counter = rest.substr(dash + 1);
    const bool digits =
        std::all_of(counter.begin(), counter.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? pid : -1;
}

// When the process `pid` started, in seconds of the real-time clock; empty when it is not
// known. From its clock ticks after boot (field 22 of /proc/<pid>/stat) and the boot time: the
// boot time is whole seconds, rounded down, so the result is never later than the start.
std::optional<double> ProcessStartSeconds(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The command name, in parentheses, may hold blanks and parentheses itself.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int number = 3; fields >> field; ++number) {
        if (number == 22) {
            const auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), ticks);
            if (error != std::errc()) {
                return std::nullopt;
            }
            break;
        }
    }
    std::ifstream boot("/proc/stat");
    long long bootSeconds = -1;
    for (std::string key; boot >> key;) {
        if (key == "btime") {
            boot >> bootSeconds;
            break;
        }
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (bootSeconds < 0 || ticks == 0 || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    return double(bootSeconds) + double(ticks) / double(ticksPerSecond);
}

// True when no save of process `pid` can be writing a temporary file last written at
// `writtenSeconds` (real-time clock).
bool CannotBeInUse(long pid, double writtenSeconds) {
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    // Alive, ours or another's (EPERM). A clock set back a little must not make a file in use
    // look older than its writer: a margin of a few seconds.
    constexpr double kMarginSeconds = 5;
    const std::optional<double> started = ProcessStartSeconds(pid);
    return started && *started > writtenSeconds + kMarginSeconds;
}

} // namespace

std::vector<std::filesystem::path> RemoveStaleTempFiles(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> removed;
    const Result<std::filesystem::path> resolved = ResolveLinks(path);
    if (!resolved) {
        return removed;
    }
    const std::filesystem::path& file = resolved.value();
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const std::string prefix = TempPrefixFor(file);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return removed;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const long pid = ProcessIdOfTempName(std::string_view(name).substr(prefix.size()));
        struct stat status {};
        if (pid < 0 || ::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid()) {
            continue;
        }
        const double written = double(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec * 1e-9;
        if (CannotBeInUse(pid, written) && Sys().unlink(entry.path().c_str()) == 0) {
            removed.push_back(entry.path());
        }
    }
    return removed;
}

Result<std::optional<std::string>> ReadFileIfExists(const std::filesystem::path& file) {
    const int fd = OpenRetrying(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return SystemError("cannot open", file, errno);
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const long n = Sys().read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, size_t(n));
            continue;
        }
        if (n == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        const int error = errno;
        Sys().close(fd);
        return SystemError("cannot read", file, error);
    }
    Sys().close(fd);
    return std::optional<std::string>(std::move(bytes));
}

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 FileAccess access) {
    bool given = false;
    return WriteFileAtomically(
        path,
        [&](std::string& chunk) {
            if (given) {
                return false;
            }
            chunk.assign(bytes);
            given = true;
            return true;
        },
        access);
}

Result<std::unique_ptr<ReplacingFile>> ReplacingFile::Create(const std::filesystem::path& path,
                                                             FileAccess access) {
    const Result<std::filesystem::path> resolved = ResolveLinks(path);
    if (!resolved) {
        return resolved.error();
    }
    const std::filesystem::path& file = resolved.value();
    if (NameTooLong(file)) {
        return SystemError("cannot create", path, ENAMETOOLONG);
    }
    unsigned mode = 0666;
    struct stat old {};
    const bool existed = ::stat(file.c_str(), &old) == 0;
    if (existed) {
        mode = old.st_mode & 07777;
    }
    if (access == FileAccess::OwnerOnly) {
        if (existed && (mode & 077) != 0) {
            ReportWarning(Format("%s was open to other users (mode %04o); it is saved for its "
                                 "owner alone (mode 0600)",
                                 MessageNameOf(file).c_str(), mode));
        }
        mode = 0600;
    } else if (access == FileAccess::NewOwnerOnly && !existed) {
        mode = 0600;
    }
    // A name left by an earlier process of the same id is taken: the next one is tried.
    constexpr int kNamesTried = 100;
    std::filesystem::path temp;
    int fd = -1;
    for (int tried = 0; fd < 0 && tried < kNamesTried; ++tried) {
        temp = TempPathFor(file);
        fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // Named as the file asked for: the temporary name is this module's own.
        return SystemError("cannot create", path, errno);
    }
    return std::unique_ptr<ReplacingFile>(new ReplacingFile(file, temp, fd));
}

ReplacingFile::ReplacingFile(std::filesystem::path file, std::filesystem::path temp, int fd)
    : m_file(std::move(file)), m_temp(std::move(temp)), m_fd(fd) {}

ReplacingFile::~ReplacingFile() {
    Discard();
}

Result<void> ReplacingFile::Append(std::string_view bytes) {
    if (m_fd < 0) {
        return SystemError("cannot write", m_file, EBADF);
    }
    int error = 0;
    const size_t written = WriteAll(m_fd, bytes, error);
    if (error == 0) {
        m_size += written;
        return Ok();
    }
    // The file ends where it did: a later append or the commit never carries a part.
    if (written > 0 && Sys().ftruncate(m_fd, (long long)m_size) != 0) {
        const int cutError = errno;
        return MakeError(Format("cannot write %s: %s; the part written could not be cut off: %s",
                                MessageNameOf(m_file).c_str(), ErrnoText(error).c_str(),
                                ErrnoText(cutError).c_str()));
    }
    if (written > 0) {
        Sys().lseek(m_fd, (long long)m_size, SEEK_SET);
    }
    return SystemError("cannot write", m_file, error);
}

void ReplacingFile::Discard() {
    if (m_fd >= 0) {
        Sys().close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        Sys().unlink(m_temp.c_str());
        m_temp.clear();
    }
}

namespace {

// A big file about to be replaced, held open so that its last close, where its cached pages are
// dropped and its blocks freed, is the releaser's and not the rename's. -1 for a small file or
// none: holding it would cost more than it saves.
int HoldFileReplaced(const std::filesystem::path& file) {
    constexpr off_t kWorthHolding = off_t(1) << 20;
    const int fd = ::open(file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size < kWorthHolding) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

Result<void> ReplacingFile::Commit() {
    if (m_fd < 0) {
        return SystemError("cannot replace", m_file, EBADF);
    }
    auto giveUp = [&](std::string_view what, int error) -> Result<void> {
        Discard();
        return SystemError(what, m_file, error);
    };
    if (const int error = FsyncRetrying(m_fd); error != 0) {
        return giveUp("cannot flush", error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (Sys().close(fd) != 0) {
        // The data may not have reached the disk; the old file stays.
        return giveUp("cannot close", errno);
    }
    const int replaced = HoldFileReplaced(m_file);
    if (Sys().rename(m_temp.c_str(), m_file.c_str()) != 0) {
        const int error = errno;
        if (replaced >= 0) {
            ::close(replaced);
        }
        return giveUp("cannot replace", error);
    }
    ReleaseOnItsOwnThread(replaced);
    m_temp.clear();
    // Make the rename itself durable. The new file is in place and whole either way, and the
    // old one is gone, so a failure here does not fail the save: only a crash before the
    // system writes the folder back could still bring the old file back. It is reported.
    std::filesystem::path folder = m_file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int dirFd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    const int folderError = dirFd < 0 ? errno : FsyncRetrying(dirFd);
    if (dirFd >= 0) {
        Sys().close(dirFd);
    }
    if (folderError != 0) {
        ReportWarning(Format("%s saved, but its folder %s could not be flushed: %s",
                             MessageNameOf(m_file).c_str(), MessageNameOf(folder).c_str(),
                             ErrnoText(folderError).c_str()));
    }
    return Ok();
}

Result<void> WriteFileAtomically(const std::filesystem::path& path,
                                 const std::function<bool(std::string& chunk)>& nextChunk,
                                 FileAccess access) {
    Result<std::unique_ptr<ReplacingFile>> file = ReplacingFile::Create(path, access);
    if (!file) {
        return file.error();
    }
    std::string chunk;
    while (nextChunk(chunk)) {
        if (Result<void> appended = file.value()->Append(chunk); !appended) {
            return appended;
        }
        chunk.clear();
    }
    return file.value()->Commit();
}

Result<bool> WriteNewFile(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = OpenRetrying(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        return SystemError("cannot create", file, errno);
    }
    int error = 0;
    WriteAll(fd, bytes, error);
    if (error == 0) {
        error = FsyncRetrying(fd);
    }
    if (Sys().close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // The file is ours (made above): a part of a picture is worth nothing.
        Sys().unlink(file.c_str());
        return SystemError("cannot write", file, error);
    }
    return true;
}

Result<uint64_t> BytesFreeToCaller(const std::filesystem::path& path) {
    std::filesystem::path folder = path.empty() ? std::filesystem::path(".") : path;
    std::error_code error;
    while (!std::filesystem::exists(folder, error) && folder.has_relative_path()) {
        std::filesystem::path up = folder.parent_path();
        if (up.empty()) {
            up = ".";
        }
        if (up == folder) {
            break;
        }
        folder = up;
    }
    unsigned long long bytesFree = 0;
    if (Sys().freeBytes(folder.c_str(), &bytesFree) != 0) {
        return SystemError("cannot measure the free space of", folder, errno);
    }
    return uint64_t(bytesFree);
}

Result<void> AppendToFile(const std::filesystem::path& file, std::string_view bytes,
                          bool* fragmentLeft, FileAccess access) {
    if (fragmentLeft != nullptr) {
        *fragmentLeft = false;
    }
    const unsigned mode = access == FileAccess::AsBefore ? 0666 : 0600;
    const int fd = OpenRetrying(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        return SystemError("cannot open", file, errno);
    }
    const long long sizeBefore = Sys().lseek(fd, 0, SEEK_END);
    int error = 0;
    const size_t written = WriteAll(fd, bytes, error);
    if (error == 0) {
        Sys().close(fd);
        return Ok();
    }
    if (written > 0) {
        // Cut our part off again, but only when nobody else appended meanwhile.
        const long long sizeNow = Sys().lseek(fd, 0, SEEK_END);
        const bool cut = sizeBefore >= 0 && sizeNow == sizeBefore + (long long)written &&
                         Sys().ftruncate(fd, sizeBefore) == 0;
        if (!cut && fragmentLeft != nullptr) {
            *fragmentLeft = true;
        }
    }
    Sys().close(fd);
    return SystemError("cannot write", file, error);
}

} // namespace mor::win
