/*
 * Keeps a secret key in an owner-only file and uses it to seal short texts with libsodium's
 * secretbox. OpenKeyFile is the way in: it starts the library, narrows the file's access, reads
 * the key or makes one, and returns a box holding it. Seal and Open then mirror each other over
 * one layout, a prefix followed by the base64 of nonce, authentication tag and ciphertext.
 * RandomBetween stands apart and uses the library's random source.
 */
#include "platform/crypto/SecretBox.h"

#include "platform/base/Format.h"
#include "platform/win/OwnerOnlyFiles.h"
#include "platform/win/WinPath.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mor::crypto {

namespace {

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
// Key files hold the raw 32 bytes, so a library with another key size must stop the build.
static_assert(kKeyBytes == 32);

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string ErrnoMessage(int error) {
    char buffer[256] = {};
    // This is the GNU strerror_r, which may return a fixed text and leave the buffer unused; its
    // result has to be read, not the buffer.
    return std::string(strerror_r(error, buffer, sizeof buffer));
}

Result<std::vector<uint8_t>> ReadKeyBytes(const std::filesystem::path& keyFile) {
    int fd = -1;
    do {
        // O_NOFOLLOW makes the open fail when the key file itself is a symbolic link, and
        // O_CLOEXEC keeps the descriptor from programs started later.
        fd = ::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return MakeError(ErrnoMessage(errno));
    }
    // One byte more than a key, so a file that is too long shows up as 33 bytes and fails the
    // caller's size check.
    std::vector<uint8_t> bytes(kKeyBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// Writes a new key into a file of its own and links it into place, so that nobody ever reads a
// half-written key and a key made meanwhile by another process wins over ours.
Result<void> MakeKeyFile(const std::filesystem::path& keyFile) {
    if (Result<void> folder = win::MakeOwnerOnlyFolders(keyFile.parent_path()); !folder.ok()) {
        return folder;
    }
    // The temporary file sits in the key's own folder because a hard link cannot cross file
    // systems.
    std::filesystem::path temporary = keyFile;
    temporary += Format(".%d.new", int(::getpid()));
    // The mode given here applies just to a newly created file; the fchmod below also narrows one
    // left behind under the same name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return MakeError(ErrnoMessage(errno));
    }
    ::fchmod(fd, 0600);
    std::array<uint8_t, kKeyBytes> key{};
    crypto_secretbox_keygen(key.data());
    size_t written = 0;
    while (written < key.size()) {
        const ssize_t n = ::write(fd, key.data() + written, key.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += size_t(n);
    }
    sodium_memzero(key.data(), key.size());
    // The bytes are flushed to disk before the link gives them their final name.
    const bool whole = written == key.size() && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    const int writeError = errno;
    ::close(fd);
    if (!whole) {
        ::unlink(temporary.c_str());
        return MakeError(ErrnoMessage(writeError));
    }
    // link fails when the name exists, where rename would replace the other key and make texts
    // sealed with it unreadable.
    const int linked = ::link(temporary.c_str(), keyFile.c_str());
    const int linkError = errno;
    ::unlink(temporary.c_str());
    // EEXIST counts as success: a key is in place, and the caller reads it from the file.
    if (linked != 0 && linkError != EEXIST) {
        return MakeError(ErrnoMessage(linkError));
    }
    return Ok();
}

} // namespace

std::filesystem::path SecretBox::KeyFileBeside(const std::filesystem::path& storeFile) {
    return storeFile.parent_path() / "secrets.key";
}

Result<SecretBox> SecretBox::OpenKeyFile(const std::filesystem::path& keyFile) {
    if (!SodiumReady()) {
        return MakeError("the cryptography library could not start");
    }
    // A key anybody could read seals nothing: closed before it is used.
    if (const Result<bool> narrowed = win::NarrowToOwner(keyFile); !narrowed.ok()) {
        return MakeError(narrowed.error().message);
    }
    Result<std::vector<uint8_t>> bytes = ReadKeyBytes(keyFile);
    if (!bytes.ok()) {
        // Any failed read leads here, not just a missing file. A file that exists but cannot be
        // read is left alone by the link step, and the second read then reports the reason.
        if (auto made = MakeKeyFile(keyFile); !made.ok()) {
            return MakeError(Format("key file %s cannot be made: %s",
                                    win::MessageNameOf(keyFile).c_str(),
                                    made.error().message.c_str()));
        }
        // The key is read back rather than passed on, because another process may have placed its
        // own first.
        bytes = ReadKeyBytes(keyFile);
        if (!bytes.ok()) {
            return MakeError(Format("key file %s cannot be read: %s",
                                    win::MessageNameOf(keyFile).c_str(),
                                    bytes.error().message.c_str()));
        }
    }
    // A key file of the wrong size is an error and is not replaced, as a new key could not open
    // what was sealed before.
    if (bytes.value().size() != kKeyBytes) {
        return MakeError(
            Format("key file %s does not hold a key of %d bytes", keyFile.c_str(), int(kKeyBytes)));
    }
    std::array<uint8_t, kKeyBytes> key{};
    std::memcpy(key.data(), bytes.value().data(), kKeyBytes);
    sodium_memzero(bytes.value().data(), bytes.value().size());
    return SecretBox(key);
}

std::string SecretBox::Seal(std::string_view plain) const {
    std::vector<uint8_t> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                             plain.size());
    uint8_t* nonce = box.data();
    // A fresh random nonce makes equal texts seal differently. A nonce must not repeat under one
    // key, and 24 random bytes make that negligible.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), nonce,
                          m_key.data());
    // The length macro counts the terminator. Five bytes of text make a box of 24 + 16 + 5 = 45
    // bytes, so 61 characters are reserved and 60 remain after the resize.
    std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return std::string(kSealedPrefix) + text;
}

std::optional<std::string> SecretBox::Open(std::string_view sealed) const {
    if (!IsSealed(sealed)) {
        return std::nullopt;
    }
    sealed.remove_prefix(kSealedPrefix.size());
    if (sealed.empty()) {
        return std::nullopt;
    }
    // Base64 is longer than what it encodes, so the text's length is room enough.
    std::vector<uint8_t> box(sealed.size());
    size_t boxSize = 0;
    // With no end pointer given, characters left over after the base64 make the decoding fail. The
    // size test keeps the subtractions below from wrapping; a box of exactly 40 bytes is a sealed
    // empty text.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &boxSize,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    const uint8_t* nonce = box.data();
    const size_t sealedSize = boxSize - crypto_secretbox_NONCEBYTES;
    std::string plain(sealedSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before decryption, so a wrong key or a changed byte gives nullopt and no
    // partial text.
    if (crypto_secretbox_open_easy(reinterpret_cast<uint8_t*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, sealedSize, nonce,
                                   m_key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

uint32_t RandomBetween(uint32_t low, uint32_t high) {
    if (high <= low || !SodiumReady()) {
        return low;
    }
    // Both ends are included: for 10 and 12 the library draws 0 to 2, without the bias of a plain
    // remainder.
    return low + randombytes_uniform(high - low + 1);
}

} // namespace mor::crypto
