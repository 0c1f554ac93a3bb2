// The GL context and the director are made once per process, sounds go to
// OpenAL's "null" output; every input is then written to a scratch folder
// and read as a scene file. The folder goes with everything in it when the
// process exits, or is stopped by SIGINT or SIGTERM.
#include "StudioFilesFuzz.h"

#include "fuzz/GLFuzzStart.h"
#include "support/TempTree.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {
std::unique_ptr<e2d::test::TempTree> scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    setenv("ALSOFT_DRIVERS", "null", 1);
    test::startFuzzDirector("studio scene");
    try {
        scratch = std::make_unique<test::TempTree>();
        // From here on, before the corpus is read: the fuzzer then leaves
        // SIGINT and SIGTERM to this handler, and a run stopped by either
        // ends by the signal, without the fuzzer's closing report.
        scratch->removeWhenInterrupted();
    } catch (const std::exception&) {
        std::fprintf(stderr, "studio scene: no scratch folder\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runStudioSceneInput(data, size, scratch->root());
    if (!problem.empty()) {
        std::fprintf(stderr, "studio scene: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
