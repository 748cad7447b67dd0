// The master console's role.
#include "console/services/BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - Korvane - Master";
}
