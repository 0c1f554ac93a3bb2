// libFuzzer entry for every image decoder at the engine's default limits.
// Run with -malloc_limit_mb: an allocation the input's bytes could never fill
// is a failure even when it would succeed.
#include "../ImageFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImageFuzzFamily families[] = {ImageFuzzFamily::Png, ImageFuzzFamily::Jpeg, ImageFuzzFamily::Tga,
                                        ImageFuzzFamily::Pvr, ImageFuzzFamily::Pkm,  ImageFuzzFamily::Dds,
                                        ImageFuzzFamily::Ktx, ImageFuzzFamily::Zip};
    for (ImageFuzzFamily family : families) {
        const ImageFuzzOutcome outcome = runImageFuzzInput(family, data, size, ImageFuzzLimits::Default);
        if (!outcome.problem.empty()) {
            std::fprintf(stderr, "%s at the default limits: %s\n", imageFuzzFamilyName(family),
                         outcome.problem.c_str());
            std::abort();
        }
    }
    return 0;
}
