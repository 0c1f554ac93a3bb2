// Every input is run in one scratch folder, made once per process; the
// folder goes with everything in it when the process exits, or is stopped
// by SIGINT or SIGTERM.
#include "PreferencesFileFuzz.h"

#include "support/TempTree.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {
std::unique_ptr<e2d::test::TempTree> scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    try {
        scratch = std::make_unique<e2d::test::TempTree>();
    } catch (const std::exception&) {
        std::fprintf(stderr, "preferences file: no scratch folder\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At the first input, once the fuzzer's own handlers are in place, so
    // the fuzzer still reports the run it was stopped in.
    static const bool removedWhenInterrupted = (scratch->removeWhenInterrupted(), true);
    (void)removedWhenInterrupted;
    std::string problem = runPreferencesFileInput(data, size, scratch->root());
    if (!problem.empty()) {
        std::fprintf(stderr, "preferences file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
