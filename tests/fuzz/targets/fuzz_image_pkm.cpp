// libFuzzer entry for the pkm image decoders.
#include "../ImageFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImageFuzzOutcome outcome = runImageFuzzInput(ImageFuzzFamily::Pkm, data, size);
    // The abort turns a reported problem into a crash that libFuzzer saves; an empty string lets
    // the run continue.
    if (!outcome.problem.empty()) {
        std::fprintf(stderr, "image_pkm: %s\n", outcome.problem.c_str());
        std::abort();
    }
    return 0;
}
