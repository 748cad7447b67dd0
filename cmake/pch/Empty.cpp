// Compiles nothing: its target carries a precompiled header that the other targets reuse.
