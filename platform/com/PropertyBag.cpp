#include "platform/com/PropertyBag.h"

namespace mor::com {} // namespace mor::com
