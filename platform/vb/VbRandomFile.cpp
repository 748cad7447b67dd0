/*
 * Reads and writes single records by working on the whole file in memory, and packs strings into
 * record images. WriteRecord loads the old contents, patches one slot and saves everything again,
 * so its cost grows with the file. WriteCountedStrings makes bytes that WriteRecord can store, and
 * ReadCountedStrings unpacks what ReadRecord returns.
 */
#include "platform/vb/VbRandomFile.h"

#include "platform/win/FileIo.h"

#include <system_error>

namespace mor::vb {

VbRandomFile::VbRandomFile(std::filesystem::path file, size_t recordLength)
    : m_file(std::move(file)), m_recordLength(recordLength) {}

VbValue<std::string> VbRandomFile::ReadRecord(int32_t number) const {
    if (number < 1 || m_recordLength == 0) {
        return VbValue<std::string>::Fail(vbErrInvalidCall);
    }
    auto bytes = win::ReadFileIfExists(m_file);
    if (!bytes.ok()) {
        return VbValue<std::string>::Fail(vbErrPathFileAccess);
    }
    // A successful read without a value means the file is missing, which has its own error number.
    if (!bytes.value()) {
        return VbValue<std::string>::Fail(vbErrFileNotFound);
    }
    const std::string& all = *bytes.value();
    std::string record(m_recordLength, '\0');
    // With 128-byte records, record 3 starts at byte 256; a file of 300 bytes then gives 44 bytes
    // and leaves 84 zeros.
    size_t offset = static_cast<size_t>(number - 1) * m_recordLength;
    if (offset < all.size()) {
        size_t n = std::min(m_recordLength, all.size() - offset);
        record.replace(0, n, all, offset, n);
    }
    return VbValue<std::string>::Of(std::move(record));
}

int VbRandomFile::WriteRecord(int32_t number, std::string_view bytes) {
    if (number < 1 || m_recordLength == 0) {
        return vbErrInvalidCall;
    }
    if (bytes.size() > m_recordLength) {
        return vbErrBadRecordLength;
    }
    std::error_code ec;
    std::filesystem::path folder = m_file.parent_path();
    // An empty parent path means the current folder, so it is not checked.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        return vbErrPathNotFound;
    }
    auto old = win::ReadFileIfExists(m_file);
    if (!old.ok()) {
        return vbErrPathFileAccess;
    }
    std::string all = old.value() ? *old.value() : std::string();
    size_t offset = static_cast<size_t>(number - 1) * m_recordLength;
    // Skipped records come into being as zeros: writing record 3 of 128 bytes to a new file makes
    // it 384 bytes long.
    if (all.size() < offset + m_recordLength) {
        all.resize(offset + m_recordLength, '\0');
    }
    std::string record(bytes);
    // Padding to the exact length keeps the replace below from shifting the records that follow.
    record.resize(m_recordLength, '\0');
    all.replace(offset, m_recordLength, record);
    if (!win::WriteFileAtomically(m_file, all).ok()) {
        return vbErrPathFileAccess;
    }
    return vbErrNone;
}

VbValue<std::vector<std::string>> ReadCountedStrings(std::string_view record, size_t count) {
    std::vector<std::string> strings;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // The length check below runs before at advances, so at never passes the end and this
        // subtraction cannot wrap.
        if (record.size() - at < 2) {
            return VbValue<std::vector<std::string>>::Fail(vbErrBadRecordLength);
        }
        // Low byte first: the bytes 02 01 give 0x0102, or 258. The unsigned casts keep bytes from
        // 0x80 up from turning negative where char is signed.
        size_t length = static_cast<unsigned char>(record[at]) |
                        (static_cast<size_t>(static_cast<unsigned char>(record[at + 1])) << 8);
        at += 2;
        if (length > record.size() - at) {
            return VbValue<std::vector<std::string>>::Fail(vbErrBadRecordLength);
        }
        strings.emplace_back(record.substr(at, length));
        at += length;
    }
    return VbValue<std::vector<std::string>>::Of(std::move(strings));
}

VbValue<std::string> WriteCountedStrings(const std::vector<std::string>& strings,
                                         size_t recordLength) {
    std::string out;
    for (const std::string& s : strings) {
        if (s.size() > 0xFFFF) {
            return VbValue<std::string>::Fail(vbErrBadRecordLength);
        }
        out.push_back(static_cast<char>(s.size() & 0xFF));
        out.push_back(static_cast<char>(s.size() >> 8));
        out += s;
    }
    // The two-byte prefixes count as well: "ab" and "c" take 7 bytes. The image is not padded
    // here; WriteRecord does that.
    if (out.size() > recordLength) {
        return VbValue<std::string>::Fail(vbErrBadRecordLength);
    }
    return VbValue<std::string>::Of(std::move(out));
}

} // namespace mor::vb
