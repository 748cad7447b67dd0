#pragma once
// What differs between the standalone, slave and master consoles at the settings level. Each
// console target links exactly one of the role libraries (BuildRoleStandalone.cpp,
// BuildRoleSlave.cpp, BuildRoleMaster.cpp), which define these functions for its role.

// The registry key the console's settings live under.
const char* ConsoleRegistryKey();
