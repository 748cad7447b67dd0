// The standalone consoles' role.
#include "BuildRole.h"

const char* ConsoleRegistryKey() {
    return "Morvest - 32-bit Korvane";
}
