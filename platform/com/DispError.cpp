#include "platform/com/DispError.h"

namespace mor::com {} // namespace mor::com
