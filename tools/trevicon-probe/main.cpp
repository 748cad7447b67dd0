#include "tools/trevicon-probe/CTreviconProbeApp.h"

int main(int argc, char** argv) {
    CTreviconProbeApp app(std::vector<std::string>(argv + 1, argv + argc));
    return AfxWinMain(argc, argv);
}
