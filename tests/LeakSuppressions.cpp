// Linked into every test program: allocations that system libraries keep for the life of the
// process are not ours to free. Programs started by tests get the same list through
// LSAN_OPTIONS (tests/lsan.supp), which scripts/test.sh sets.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
