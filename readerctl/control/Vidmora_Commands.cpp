#include "readerctl/control/Vidmora.h"

// The generic entries: each call finds its row in the command table, which every folder fills
// with its own rows (<Topic>_Commands.cpp). A number no row names does nothing and answers 0.

namespace mor::readerctl {

int32_t Vidmora::Custom(int16_t command, int32_t param1, int32_t param2) {
    return m_commands.Run(*this, CommandEntry::Custom, {command, param1, param2, {}},
                          CurrentSourceBranch(Source(), CurrentLink()));
}

int32_t Vidmora::CustomWithString(int16_t command, int32_t param1, int32_t param2,
                                  const std::string& str) {
    std::string text = str;
    return CustomWithString(command, param1, param2, text);
}

int32_t Vidmora::CustomWithString(int16_t command, int32_t param1, int32_t param2,
                                  std::string& str) {
    // The row reads the text as it came and may give one back.
    const std::string given = str;
    return m_commands.Run(*this, CommandEntry::CustomWithString,
                          {command, param1, param2, given, &str},
                          CurrentSourceBranch(Source(), CurrentLink()));
}

void Vidmora::Set_Play_Position(int32_t& value) {
    if (value < 0 || value > 65535) {
        value = 0;
    }
    Custom(123, value, 0);
}

} // namespace mor::readerctl
