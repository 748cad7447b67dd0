// Linked into every test program: allocations that system libraries keep for the life of the
// process are not ours to free. Programs started by tests get the same list through
// LSAN_OPTIONS (tests/lsan.supp), which scripts/test.sh sets.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

// Qt's pools join their threads as the program exits, but a joined thread may still be ending:
// until it has, its thread data is reachable only from its own thread-local storage, which the
// leak check no longer sees. The check runs after every other exit handler, so this one waits a
// little for such threads to be gone first. Threads that live on (none should) cost it 50 ms.
int ThreadCount() {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

void LetEndingThreadsEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (ThreadCount() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Registered before any library state exists, so it runs after their exit handlers.
const bool kWaitsAtExit = std::atexit(LetEndingThreadsEnd) == 0;

} // namespace
