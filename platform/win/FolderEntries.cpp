#include "platform/win/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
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
    ::closedir(dir);
    return entries;
}

} // namespace mor::win
