/*
 * Opens the user's key file and reads a secret setting with it, sealing a value found in clear on
 * the way. A key that cannot be had is a warning, not a failure of the call: the caller still gets
 * the default or the clear text.
 */
#include "readerctl/unitlink/UserSecrets.h"

#include "platform/vb/VbSettings.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include <filesystem>

namespace mor::readerctl {

std::optional<crypto::SecretBox> UserSecretKey(const std::string& who) {
    const std::filesystem::path keyFile =
        crypto::SecretBox::KeyFileBeside(win::RegistryStore::Instance().path());
    Result<crypto::SecretBox> box = crypto::SecretBox::OpenKeyFile(keyFile);
    if (!box.ok()) {
        win::ReportWarning(who + ": " + box.error().message);
        return std::nullopt;
    }
    return box.value();
}

std::string TakeSealedSetting(const std::string& appName, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::string& who) {
    // This default tells an absent value from one stored empty.
    constexpr const char* kMissing = "\x01";
    const std::string stored = vb::GetSetting(appName, section, key, kMissing);
    if (stored == kMissing) {
        return defaultValue;
    }
    std::optional<crypto::SecretBox> box = UserSecretKey(who);
    if (crypto::SecretBox::IsSealed(stored)) {
        // A value that does not open is left in the store as it is, so it can still be read once
        // its key is back.
        std::optional<std::string> plain = box ? box->Open(stored) : std::nullopt;
        if (!plain) {
            win::ReportWarning(who + ": the stored \"" + key +
                               "\" does not open with this user's key; the default is used");
            return defaultValue;
        }
        return *plain;
    }
    // The order of the test keeps Seal from running without a key. A value left in clear is tried
    // again at the next call.
    if (!box || !vb::SaveSetting(appName, section, key, box->Seal(stored))) {
        win::ReportWarning(who + ": the \"" + key + "\" stored in clear could not be sealed");
    }
    return stored;
}

} // namespace mor::readerctl
