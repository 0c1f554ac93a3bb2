// The GL context and the director are made once per process; every input is
// then loaded as a layout with its timeline.
#include "StudioFilesFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    test::startFuzzDirector("studio csb");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runStudioCsbInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "studio csb: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
