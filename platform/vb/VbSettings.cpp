/*
 * Maps the kit's setting calls onto the shared registry store, under one key per application name.
 * The functions hold no state of their own. Those that change the store reduce its result to a
 * bool, so the caller learns that a save failed but not why.
 */
#include "platform/vb/VbSettings.h"

#include "platform/win/RegistryStore.h"

namespace mor::vb {

namespace {
// Where the kit keeps application values, apart from the console's own keys.
std::string AppKey(const std::string& appName) {
    // Values already saved are found by this exact prefix, so changing it would cut them off.
    return "VB and VBA Program Settings\\" + appName;
}
} // namespace

std::string GetSetting(const std::string& appName, const std::string& section,
                       const std::string& key, const std::string& defaultValue) {
    return win::RegistryStore::Instance().GetString(AppKey(appName), section, key, defaultValue);
}

bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value) {
    return win::RegistryStore::Instance().WriteString(AppKey(appName), section, key, value).ok();
}

bool SaveSection(const std::string& appName, const std::string& section,
                 const std::vector<std::pair<std::string, std::string>>& values) {
    return win::RegistryStore::Instance().ReplaceSection(AppKey(appName), section, values).ok();
}

bool DeleteSetting(const std::string& appName, const std::string& section, const std::string& key) {
    win::RegistryStore& store = win::RegistryStore::Instance();
    // An empty key selects the whole section, so a caller that computes the key name must make
    // sure it is not empty.
    return (key.empty() ? store.DeleteSection(AppKey(appName), section)
                        : store.DeleteValue(AppKey(appName), section, key))
        .ok();
}

} // namespace mor::vb
