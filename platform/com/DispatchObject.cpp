#include "platform/com/DispatchObject.h"

namespace mor::com {} // namespace mor::com
