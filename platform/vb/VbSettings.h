#pragma once
// Registry application values of the kit (GetSetting / SaveSetting / DeleteSetting): text values
// under an application name and a section, in the per-user registry store. A section name may
// be a path ("Search\\str\\str0"): sections nest by their names.

#include <string>

namespace mor::vb {

std::string GetSetting(const std::string& appName, const std::string& section,
                       const std::string& key, const std::string& defaultValue);
bool SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value);
// Deletes a section with every section below it, or with a key name that one value; deleting
// what is not there is no failure.
bool DeleteSetting(const std::string& appName, const std::string& section,
                   const std::string& key = "");

} // namespace mor::vb
