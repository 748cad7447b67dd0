// Prints the registry key of the role this program was linked with; CTest compares it.
#include "console/services/BuildRole.h"

#include <cstdio>

int main() {
    std::printf("[%s]\n", ConsoleRegistryKey());
    return 0;
}
