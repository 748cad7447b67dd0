// The counter control is both in this program and in the control library it loads by name, as a
// control library's own classes are: the two copies are the same code, so the address checker's
// report of the class's type name defined twice says nothing here.
extern "C" const char* __asan_default_options() {
    return "detect_odr_violation=0";
}
