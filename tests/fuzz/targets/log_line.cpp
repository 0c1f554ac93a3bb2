// libFuzzer entry: the log's escaping of a line on arbitrary bytes.
#include "../LogLineFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string problem = runLogLineInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "log_line: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
