#include "platform/com/ConnectionPoints.h"

namespace mor::com {} // namespace mor::com
