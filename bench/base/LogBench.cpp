// A log line costs about what writing it does: escaping scans a clean line
// without copying it, and a line that needs escaping is copied once.
// Standard output goes to /dev/null while a case runs, so the cases measure
// the formatting, the scan and the write call, not a terminal.

#include "base/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        _saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(_saved, STDOUT_FILENO);
        close(_saved);
    }

private:
    int _saved = -1;
};

const char kCleanLine[] = "TextureCache::addImage: no image file \"ui/buttons/blue_normal_\xc3\xa9t\xc3\xa9.png\"";
const char kDirtyLine[] =
    "TextureCache::addImage: no image file \"ui/\x1b]0;title\x07/blue_normal_\xc3\xa9t\xc3\xa9.png\"";

// Floor: the same text formatted and written as one line, then flushed.
void BM_PrintfLine(benchmark::State& state)
{
    QuietStdout quiet;
    for (auto _ : state) {
        std::printf("%s\n", kCleanLine);
        std::fflush(stdout);
    }
}
BENCHMARK(BM_PrintfLine);

void BM_LogCleanLine(benchmark::State& state)
{
    state.SetLabel("floor: BM_PrintfLine");
    QuietStdout quiet;
    for (auto _ : state)
        e2d::log("%s", kCleanLine);
}
BENCHMARK(BM_LogCleanLine);

void BM_LogLineToEscape(benchmark::State& state)
{
    state.SetLabel("floor: BM_PrintfLine");
    QuietStdout quiet;
    for (auto _ : state)
        e2d::log("%s", kDirtyLine);
}
BENCHMARK(BM_LogLineToEscape);

} // namespace
