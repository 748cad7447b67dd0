#include "AppFlags.h"

namespace {

// Constant-initialised, so it is ready before any static constructor logs.
constinit std::atomic<uint32_t> g_nFlags{0};

} // namespace

std::atomic<uint32_t>& AppFlagWord() {
    return g_nFlags;
}

uint32_t SetAppFlags(uint32_t bits) {
    return g_nFlags.fetch_or(bits);
}

uint32_t ClearAppFlags(uint32_t bits) {
    return g_nFlags.fetch_and(~bits);
}

bool TestAppFlags(uint32_t bits) {
    return (g_nFlags.load() & bits) != 0;
}

uint32_t AppFlags() {
    return g_nFlags.load();
}
