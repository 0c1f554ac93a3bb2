// What the leak checker of a sanitizer build leaves out of its report, and
// what it does not walk.

extern "C" {

// The browser engine behind web views never frees a few blocks of its
// process-wide state once a page's web process has run (436 bytes in 21
// blocks); its stacks end at the engine's own allocator, so only the
// engine's module can name them. Without this a client that showed a web
// page would end with a leak report and a failed exit.
__attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libWPEWebKit\n";
}

// The leak checker's walk of dynamic TLS misreads the bounds of a module's
// thread-local block now and then (the block's header it reads depends on
// how the heap lies) and crashes at exit, failing a run that did nothing
// wrong; not intercepting __tls_get_addr skips those blocks. The test
// programs run with the same setting.
__attribute__((used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

} // extern "C"
