// The system's font configuration library keeps a few allocations for the life of the process;
// they are not ours to free.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
