#include "platform/com/Dispatch.h"

namespace mor::com {} // namespace mor::com
