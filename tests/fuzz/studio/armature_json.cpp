/*
 * Runs each input through the JSON form of the armature check and aborts on any reported problem.
 */
#include "ArmatureFilesFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runArmatureInput(ArmatureFuzzForm::Json, data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "armature json file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
