#include "platform/com/ClassRegistry.h"

namespace mor::com {} // namespace mor::com
