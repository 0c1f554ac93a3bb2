// OpenAL Soft is not built with ThreadSanitizer: its mixer thread and the
// calling threads synchronise through atomics the sanitizer can not see, so
// accesses made entirely inside the library are reported as races. Only
// reports with a frame in the library are dropped; our own code stays checked.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions()
{
    return "race:libopenal.so\ncalled_from_lib:libopenal.so\n";
}
