/*
 * Passes each libFuzzer input to the video decoder check and aborts with the message when a bound
 * broke.
 */
#include "VideoDecodeFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runVideoDecodeInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "video decode: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
