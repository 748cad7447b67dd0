// The slave consoles' role.
#include "console/services/BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - Korvane - Slave";
}
