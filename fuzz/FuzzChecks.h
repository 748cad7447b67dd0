#pragma once
// What the fuzz entry points share: a broken promise ends the run with its reason, so that
// libFuzzer keeps the input and the log says which check failed.

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

// Runs `body`. A reader of outside bytes reports damage through its results; an exception that
// leaves it (a library's own, such as std::out_of_range) is a fault of ours and fails the run.
template <typename Body>
void NoException(Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz check failed: exception: %s\n", e.what());
        std::abort();
    } catch (...) {
        Fail("an exception of no standard type");
    }
}

} // namespace fuzzcheck

#define FUZZCHECK_TEXT(x) #x
#define FUZZCHECK_LINE(x) FUZZCHECK_TEXT(x)
// A check whose condition says best what was promised: a failure quotes it with its place.
#define FUZZ_CHECK(...)                                                                            \
    ::fuzzcheck::Require(static_cast<bool>(__VA_ARGS__),                                           \
                         "(" #__VA_ARGS__ ") at " __FILE__ ":" FUZZCHECK_LINE(__LINE__))
