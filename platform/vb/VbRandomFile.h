#pragma once
// Random-access files of fixed-length records, numbered from 1. A record is read as the bytes
// the file holds there (zeros past its end); writing a record saves the whole file through a
// temporary file, so a failed write leaves the old file as it was. Strings inside a record are
// a 16-bit little-endian byte count followed by the bytes, back to back.

#include "platform/vb/VbError.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mor::vb {

class VbRandomFile {
public:
    VbRandomFile(std::filesystem::path file, size_t recordLength);

    // Record `number` (1 and up), recordLength bytes; 53 when the file is missing, 75 when it
    // cannot be read, 5 for a number below 1.
    VbValue<std::string> ReadRecord(int32_t number) const;
    // Writes `bytes` (at most recordLength, the rest is zero-filled) as record `number`, creating
    // the file when missing; 59 when the bytes are longer than a record, 76 when the folder is
    // missing, 75 for any other failure.
    int WriteRecord(int32_t number, std::string_view bytes);

    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_file;
    size_t m_recordLength;
};

// Reads `count` length-prefixed strings from the start of `record`. A count that reaches past
// the record is error 59 (Bad record length), and nothing is returned.
VbValue<std::vector<std::string>> ReadCountedStrings(std::string_view record, size_t count);
// The strings as a record image; 59 when they do not fit `recordLength`.
VbValue<std::string> WriteCountedStrings(const std::vector<std::string>& strings,
                                         size_t recordLength);

} // namespace mor::vb
