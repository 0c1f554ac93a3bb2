/*
 * Passes one fuzz input to the web host protocol checks; a non-empty answer is printed, then
 * aborts the run.
 */
#include "WebHostProtocolFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = webhostfuzz::runWebHostProtocolInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "web host protocol: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
