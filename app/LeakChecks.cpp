// What the leak checker of a sanitizer build leaves out of its report.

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

} // extern "C"
