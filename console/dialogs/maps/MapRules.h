#pragma once
// What the new map and map setup dialogs both ask of a map name and of the overview mark, and
// how both save the maps.

#include <optional>
#include <string>
#include <vector>

class CLocatorDoc;
class CPlan;

inline constexpr const char* kMapNameTaken =
    "A map with this description exists.\nPlease enter a new description.";
inline constexpr const char* kNoMapDescription = "Please enter a description for the map.";
inline constexpr const char* kMapWillBeSaved = "Current map will be saved.";
// The longest map name.
inline constexpr int kMaxMapName = 16;

// Whether `name` cannot name a new map: another map of the site has it (also one a restricted
// login hides), or it is the monitor plan's reserved key, in any case.
bool IsMapNameTaken(const CLocatorDoc& doc, const std::string& name);

// The other maps marked as the overview map, each confirmed with `question`; none (nothing
// to change) when one is answered No. The caller demotes them once its change is sure.
std::optional<std::vector<CPlan*>> ConfirmOverviewChange(const CLocatorDoc& doc,
                                                         const CPlan* except, const char* question);

// Writes the site-map file (the iconic part); false after the document told why not.
bool SaveMapFile(CLocatorDoc& doc);
