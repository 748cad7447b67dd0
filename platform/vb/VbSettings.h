#pragma once
// Registry application values of the kit (GetSetting / SaveSetting): text values under an
// application name and a section, in the per-user registry store.

#include <string>
#include <utility>
#include <vector>

namespace mor::vb {

std::string GetSetting(const std::string& appName, const std::string& section,
                       const std::string& key, const std::string& defaultValue);
bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value);
// The whole section replaced by `values` in one save of the store; false (and the old section
// left whole) when the save failed.
bool SaveSection(const std::string& appName, const std::string& section,
                 const std::vector<std::pair<std::string, std::string>>& values);

} // namespace mor::vb
