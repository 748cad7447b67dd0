#pragma once
// The name the user logged in with, as the system's accounts know it; empty when it cannot be
// found.

#include <string>

namespace mor::vb {

std::string LoginName();

} // namespace mor::vb
