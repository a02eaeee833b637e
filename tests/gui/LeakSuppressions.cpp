// Leaks of the desktop libraries below Qt, reported by LeakSanitizer at exit: fontconfig keeps
// its configuration cache for the life of the process by design. Our own code is still checked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libdbus-1.so\n";
}
