// The GL context and the director are made once per process; every input is
// then read as an older UI file, JSON or binary document.
#include "StudioFilesFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    test::startFuzzDirector("studio gui");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runStudioGuiInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "studio gui: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
