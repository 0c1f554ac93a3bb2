// libFuzzer entry for the ktx image decoders.
#include "../ImageFuzz.h"

#include <cstdio>
#include <cstdlib>

// Only a non-empty problem aborts, which libFuzzer reports as a crash and saves with the input
// that caused it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImageFuzzOutcome outcome = runImageFuzzInput(ImageFuzzFamily::Ktx, data, size);
    if (!outcome.problem.empty()) {
        std::fprintf(stderr, "image_ktx: %s\n", outcome.problem.c_str());
        std::abort();
    }
    return 0;
}
