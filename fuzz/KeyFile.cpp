// Fuzz entry point for the key file of sealed secrets and the sealed values of a settings store.
// The first input byte says whether the key file is there (bit 0 clear: the rest of the input
// is its bytes; set: there is none); the rest is also read as a sealed value. A key file opens
// exactly when it holds 32 bytes, and one that does not is left as it was; a missing one is
// made, 32 bytes readable by the user alone. The key given is the user's alone too, as the
// product makes it, so it opens without a warning and keeps its mode. A value sealed under the
// key opens to itself, and whatever text opens under the key seals again to text that opens to
// the same.
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/crypto/SecretBox.h"
#include "platform/win/Warning.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using fuzzcheck::Require;
using mor::crypto::SecretBox;

namespace {

constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CheckSealing(const SecretBox& box, const std::string& text) {
    const std::optional<std::string> own = box.Open(box.Seal(text));
    Require(own && *own == text, "a sealed value did not open to itself");
    if (const std::optional<std::string> opened = box.Open(text)) {
        Require(SecretBox::IsSealed(text), "text without the sealed prefix opened");
        const std::optional<std::string> again = box.Open(box.Seal(*opened));
        Require(again && *again == *opened, "an opened value did not seal again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::ScratchFolder folder("key-file");
    if (size == 0) {
        return 0;
    }
    const bool missing = (data[0] & 1) != 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto keyFile = folder.path() / "secrets.key";
    std::error_code ignored;
    std::filesystem::remove(keyFile, ignored);
    if (!missing) {
        // Private, as the product makes it: narrowing one open to others has its own test.
        std::ofstream(keyFile, std::ios::binary | std::ios::trunc) << rest;
        std::filesystem::permissions(keyFile, kPrivate, std::filesystem::perm_options::replace);
    }

    size_t warnings = 0;
    const mor::win::ScopedWarningHandler count{[&](std::string_view) { ++warnings; }};
    const mor::Result<SecretBox> box = SecretBox::OpenKeyFile(keyFile);
    Require(warnings == 0, "a private key file or a missing one warned of");
    if (missing) {
        Require(box.ok(), "a missing key file was not made");
        Require(std::filesystem::file_size(keyFile) == 32, "a key file made of another size");
    } else {
        Require(box.ok() == (rest.size() == 32),
                "a key file of 32 bytes refused or of other size taken");
        Require(Contents(keyFile) == rest, "the key file changed");
    }
    Require((std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all) ==
                kPrivate,
            "a key file made or left with another mode than the user's alone");
    if (box.ok()) {
        CheckSealing(box.value(), rest);
        CheckSealing(box.value(), std::string(mor::crypto::kSealedPrefix) + rest);
    }
    return 0;
}
