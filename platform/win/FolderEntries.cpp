#include "platform/win/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace mor::win {

namespace {

FolderEntry::Kind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FolderEntry::Kind::File;
    }
    return S_ISDIR(mode) ? FolderEntry::Kind::Folder : FolderEntry::Kind::Other;
}

} // namespace

std::vector<FolderEntry> ReadFolderEntries(const std::filesystem::path& folder, bool fileFacts) {
    std::vector<FolderEntry> entries;
    // The folder's own descriptor and its records read straight into a buffer on the stack:
    // no status call and no buffer to allocate per folder, as a directory stream takes.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return entries;
    }
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break; // the end, or a folder that cannot be read further
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            FolderEntry out;
            out.name = name;
            const bool known = entry->d_type != DT_UNKNOWN;
            out.kind = entry->d_type == DT_REG   ? FolderEntry::Kind::File
                       : entry->d_type == DT_DIR ? FolderEntry::Kind::Folder
                                                 : FolderEntry::Kind::Other;
            if (!known || (fileFacts && out.kind == FolderEntry::Kind::File)) {
                struct stat status {};
                if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    out.kind = FolderEntry::Kind::Other;
                } else {
                    out.kind = KindOfMode(status.st_mode);
                    if (fileFacts && out.kind == FolderEntry::Kind::File) {
                        out.size = static_cast<uint64_t>(status.st_size);
                        out.ownerWritable = (status.st_mode & S_IWUSR) != 0;
                    }
                }
            }
            entries.push_back(std::move(out));
        }
    }
    ::close(fd);
    return entries;
}

bool RemoveEmptyFolder(const std::filesystem::path& folder) {
    return ::rmdir(folder.c_str()) == 0;
}

} // namespace mor::win
