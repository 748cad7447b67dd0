#include "platform/com/Font.h"

namespace mor::com {} // namespace mor::com
