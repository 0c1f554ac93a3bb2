#include "WebSocketFramesFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One listener and one network thread for the whole run.
    static auto* harness = new e2dfuzz::WebSocketFramesHarness();
    const e2dfuzz::WebSocketFramesOutcome outcome = harness->run(data, size);
    if (!outcome.problem.empty()) {
        std::fprintf(stderr, "websocket frames: %s\n", outcome.problem.c_str());
        std::abort();
    }
    return 0;
}
