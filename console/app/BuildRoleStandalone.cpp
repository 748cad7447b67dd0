// The standalone consoles' role.
#include "console/services/BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - 32-bit Korvane";
}
