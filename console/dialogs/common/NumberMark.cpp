#include "console/dialogs/common/NumberMark.h"

std::string NumberWithMark(unsigned number, bool marked) {
    std::string line = std::to_string(number);
    if (marked) {
        line += number < 10 ? "  *" : number < 100 ? " *" : "*";
    }
    return line;
}
