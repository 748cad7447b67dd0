#pragma once
// The privileges a user can be granted (the keys of CUserSetup::m_Rights), in their fixed
// order: the users' dialogs list them so, and granting copies them by this list.

#include <array>

inline constexpr std::array<const char*, 19> PrivilegeNames = {
    "Activity Log",    "Alarm Responses", "Data Managmnt",   "Edit Map",       "Initial Setup",
    "Keypads",         "Macro",           "Matrix Switcher", "Monitor Plan",   "New Map",
    "System DownLoad", "Time Schedule",   "Users",           "Capture Button", "Events Button",
    "Monitor Button",  "Maps Button",     "Program Button",  "View Button",
};
