#include "AudioDecodeFuzz.h"

#include <cstdio>
#include <cstdlib>

// libsndfile leaks its Vorbis state when a damaged Ogg stream fails half-way
// through opening; that memory is the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_info_init\nleak:libvorbis.so\nleak:libogg.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runAudioDecodeInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "audio decode: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
