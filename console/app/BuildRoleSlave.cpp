// The slave consoles' role.
#include "BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - Korvane - Slave";
}
