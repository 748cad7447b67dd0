#include "platform/com/ControlObject.h"

namespace mor::com {} // namespace mor::com
