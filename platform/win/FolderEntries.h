#pragma once
// One read of a folder's names with what each is, in the few system calls the folder needs:
// the kind comes with the name where the file system gives it, and the size and write right
// of a plain file from one status call more, only when asked for.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mor::win {

struct FolderEntry {
    enum class Kind { File, Folder, Other }; // Other: links, devices and the like
    std::string name;
    Kind kind = Kind::Other;
    // Of a plain file, when asked for; 0 and false otherwise.
    uint64_t size = 0;
    bool ownerWritable = false;
};

// The entries of `folder` but "." and "..", in the order the file system gives them; none when
// it cannot be read. With `fileFacts`, each plain file's size and write right are filled in
// (a file whose status cannot be read then counts as Other).
std::vector<FolderEntry> ReadFolderEntries(const std::filesystem::path& folder, bool fileFacts);

// A folder held open while a tree below it is worked on: the names below it are reached from
// it, not walked again from the file system's root on every call. `relative` is a path below
// the folder ("a/b"); "" is the folder itself.
class OpenFolder {
public:
    // Not open (IsOpen false) when `folder` cannot be opened as a folder.
    explicit OpenFolder(const std::filesystem::path& folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // As ReadFolderEntries, for the folder at `relative`.
    std::vector<FolderEntry> ReadEntries(const std::string& relative, bool fileFacts) const;
    // Removes the folder at `relative` when it is empty (not a file, nor a link's target);
    // false when it was not removed. The disk space it held is given back behind the caller
    // (FinishReleasing in HandleReleaser.h).
    bool RemoveEmptyFolder(const std::string& relative) const;
    // Deletes the file at `relative` through the system-call table: 0, or the errno value.
    int RemoveFile(const std::string& relative) const;

private:
    int m_fd = -1;
};

} // namespace mor::win
