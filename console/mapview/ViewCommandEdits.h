#pragma once
// Small edits of the view's serial commands. A number the form cannot carry leaves the command
// as it was (SerialCommand logs the refusal), so a view command never reaches a wrong device.

#include "console/devices/SerialCommand.h"

namespace mor::mapview {

inline mor::devices::SerialCommand WithAddress(int address, mor::devices::SerialCommand command) {
    return mor::devices::SetCommandAddress(address, command).value_or(command);
}

inline mor::devices::SerialCommand WithLetter(char letter, mor::devices::SerialCommand command) {
    return mor::devices::SetCommandLetter(letter, command).value_or(command);
}

inline mor::devices::SerialCommand WithParameter(int parameter,
                                                 mor::devices::SerialCommand command) {
    return mor::devices::SetCommandParameter(parameter, command).value_or(command);
}

} // namespace mor::mapview
