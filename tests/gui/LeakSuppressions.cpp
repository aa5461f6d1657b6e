// The font configuration library that Qt uses to lay text out keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
