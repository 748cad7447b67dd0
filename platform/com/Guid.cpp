#include "platform/com/Guid.h"

namespace mor::com {} // namespace mor::com
