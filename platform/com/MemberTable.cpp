#include "platform/com/MemberTable.h"

namespace mor::com {} // namespace mor::com
