// libFuzzer entry: the demo server's reader of client frames and its rules.
#include "../DemoClientFramesFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runDemoClientFramesInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "demo_client_frames: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
