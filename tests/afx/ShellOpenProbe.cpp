// Hands each file named on the command line to the desktop's opener, as the console does, on
// the display and platform its environment gives, and prints one line a file: "opened" or
// "not opened".
#include "platform/afx/ShellOpen.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", ShellOpenFile(argv[i]) ? "opened" : "not opened");
    }
    return 0;
}
