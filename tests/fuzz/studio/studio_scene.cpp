// The GL context and the director are made once per process, sounds go to
// OpenAL's "null" output; every input is then written to a scratch folder
// and read as a scene file.
#include "StudioFilesFuzz.h"

#include "fuzz/GLFuzzStart.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
std::string scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace e2d;
    setenv("ALSOFT_DRIVERS", "null", 1);
    test::startFuzzDirector("studio scene");
    char folder[] = "/tmp/e2d-scene-fuzz-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "studio scene: no scratch folder\n");
        std::abort();
    }
    scratch = std::string(folder) + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = runStudioSceneInput(data, size, scratch);
    if (!problem.empty()) {
        std::fprintf(stderr, "studio scene: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
