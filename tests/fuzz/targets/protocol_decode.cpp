// libFuzzer entry: decode (and re-encode) arbitrary bodies of the game schema.
#include "../ProtocolDecodeFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProtocolDecodeOutcome outcome = runProtocolDecodeInput(data, size);
    if (!outcome.problem.empty()) {
        std::fprintf(stderr, "protocol_decode: %s\n", outcome.problem.c_str());
        std::abort();
    }
    return 0;
}
