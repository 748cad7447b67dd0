#include "CControlHostApp.h"

int main(int argc, char** argv) {
    CControlHostApp app(std::vector<std::string>(argv + 1, argv + argc));
    return AfxWinMain(argc, argv);
}
