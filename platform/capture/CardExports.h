#pragma once
// Shared by the card libraries' export files: no exception may leave a library's entry point,
// so each call is made inside a guard that turns one into the card's failure answer.

#include <cstdint>

namespace mor::capture {

template <class Call>
int16_t GuardedCall(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return -1;
    }
}

} // namespace mor::capture
