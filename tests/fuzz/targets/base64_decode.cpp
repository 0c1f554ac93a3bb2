// libFuzzer entry: the scripts' Base64 decoder on arbitrary text.
#include "../Base64DecodeFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runBase64DecodeInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "base64_decode: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
