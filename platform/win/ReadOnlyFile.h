#pragma once
// A file opened for reading only (others may read and write it meanwhile), read at explicit
// offsets so that no caller depends on a shared file position. Every call goes through the
// system-call seam; every read is checked, and a short one is an error.

#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace mor::win {

class ReadOnlyFile {
public:
    static Result<std::unique_ptr<ReadOnlyFile>> Open(const std::filesystem::path& file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size in bytes now (64-bit).
    Result<uint64_t> Size() const;
    // Exactly buffer.size() bytes from offset; the end of the file before that is an error.
    Result<void> ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;

private:
    explicit ReadOnlyFile(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace mor::win
