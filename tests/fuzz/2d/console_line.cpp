// The GL context, the director and the listening console are made once per
// process; every input is one client connection.
#include "ConsoleLineFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

ConsoleLineFuzz* g_console = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    Director* director = test::startFuzzDirector("console");
    g_console = new ConsoleLineFuzz(director->getScheduler());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = g_console->run(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "console: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
