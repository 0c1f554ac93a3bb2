// Sanitizer settings compiled into every test program, so a report fails the
// test however the program is started (ctest, a debugger, by hand).

#include <cstdlib>

#ifndef E2D_LSAN_SUPPRESSIONS
#define E2D_LSAN_SUPPRESSIONS ""
#endif

extern "C" {

// The leak checker's walk of dynamic TLS crashes now and then on the
// thread-local blocks of the GL driver's dlopen'ed modules (the block bounds it
// records are garbage); not intercepting __tls_get_addr skips those blocks.
// The allocator keeps the pages it has rather than handing them back to the
// system every few seconds, and clears the shadow of large blocks by writing
// it instead of releasing its pages: each release flushes the page tables of
// every thread of the process, and the drawing tests, which allocate and free
// frame-sized blocks all the time, spent a third of their system time there.
// Neither changes what is checked.
__attribute__((used)) const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:"
           "allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=1073741824";
}

__attribute__((used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

__attribute__((used)) const char* __lsan_default_options()
{
    return "suppressions=" E2D_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

__attribute__((used)) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}

} // extern "C"

// Before main, so it holds for every GL context a test opens however it opens
// it: the GL driver rasterises on the calling thread and keeps no shader-cache
// thread. Its worker threads make LeakSanitizer's stop-the-world pass crash at
// exit now and then, and tests gain nothing from them.
__attribute__((constructor)) static void e2dTestProcessEnvironment()
{
    ::setenv("LP_NUM_THREADS", "0", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}
