#pragma once
// Registry application values of the kit (GetSetting / SaveSetting / DeleteSetting): text values
// under an application name and a section, in the per-user registry store. A section name may
// be a path ("Search\\str\\str0"): sections nest by their names.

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

// Deletes a section with every section below it, or with a key name that one value; deleting
// what is not there is no failure.
bool DeleteSetting(const std::string& appName, const std::string& section,
                   const std::string& key = "");

} // namespace mor::vb
