// The scanner executable's defaults for the sanitizers of a sanitizer build (no other build asks for
// them); in the executable alone, so that the test programs keep theirs. LeakSanitizer's check at the
// end of a run is off: the plug-in modules a scan loads allocate blocks that nothing frees once they
// are unloaded (Debian's leave 2 MB in 6,000 blocks), and the stacks of those blocks stop in code that
// is no longer loaded, so nothing tells them from the scanner's own and every scan of real modules
// would end with a failure. The scanner's code is checked by the test programs and by the scanner runs
// the suite starts, whose modules free what they allocate: detect_leaks=1 in ASAN_OPTIONS or
// LSAN_OPTIONS turns the check on again.

extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
