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
        // From here on, before the corpus is read: the fuzzer then leaves
        // SIGINT and SIGTERM to this handler, and a run stopped by either
        // ends by the signal, without the fuzzer's closing report.
        scratch->removeWhenInterrupted();
    } catch (const std::exception&) {
        std::fprintf(stderr, "preferences file: no scratch folder\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runPreferencesFileInput(data, size, scratch->root());
    if (!problem.empty()) {
        std::fprintf(stderr, "preferences file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
