// libFuzzer entry for the game server's byte stream.
#include "../ServerStreamFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runServerStreamInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "server stream: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
