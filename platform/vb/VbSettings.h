#pragma once
// Registry application values of the kit (GetSetting / SaveSetting): text values under an
// application name and a section, in the per-user registry store.

#include <string>

namespace mor::vb {

std::string GetSetting(const std::string& appName, const std::string& section,
                       const std::string& key, const std::string& defaultValue);
bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value);

} // namespace mor::vb
