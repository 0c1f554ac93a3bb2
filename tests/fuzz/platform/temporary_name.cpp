/*
 * Runs one fuzz input through the temporary name checks and aborts on a reported problem, after
 * printing it.
 */
#include "TemporaryNameFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runTemporaryNameInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "temporary name: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
