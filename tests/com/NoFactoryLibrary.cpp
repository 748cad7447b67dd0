// The test library "comnofactory.dll": a library without DllGetClassObject.

extern "C" __attribute__((visibility("default"))) int ComTestNothingHere() {
    return 0;
}
