// The GL context and the director are made once per process; every input is
// then converted as an editor XML layout, loaded and played.
#include "StudioFilesFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    test::startFuzzDirector("studio xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runStudioXmlInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "studio xml: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
