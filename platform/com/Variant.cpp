#include "platform/com/Variant.h"

namespace mor::com {} // namespace mor::com
