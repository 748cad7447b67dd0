// The master console's role.
#include "BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - Korvane - Master";
}
