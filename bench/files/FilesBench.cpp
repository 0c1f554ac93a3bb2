// Resolving a resource name: a cache hit must cost about one hash-map probe
// (goal: under 100 ns), a miss about the existence tests it has to make.
// 4 search paths x 3 resolution directories over a generated tree.
// Writing a whole file: what the lock on the temporary file and the look
// for unfinished ones beside it add to a plain temporary write and rename,
// alone in the folder and beside 1,000 and 20,000 other files. The folder
// is read once a run, at the first write into it; every later write (of
// the same file, or of a new one beside it as a download's validator is)
// should cost what the plain write costs, however full the folder.

#include "platform/AtomicFileWriter.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempTree.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The three start-up paths and the root: exactly 4 places, 3 directories each.
const std::vector<std::string> kSearchPaths = {"res/", "src/64bit", "src", ""};
const std::vector<std::string> kResolutions = {"hd", "md"}; // the empty directory comes last

struct BenchTree {
    e2d::test::TempTree tree;
    std::string root = tree.root();
    e2d::FileUtils* fs = nullptr;

    BenchTree()
    {
        for (const char* dir : {"res", "src", "src/64bit", "ui"})
            ::mkdir((root + dir).c_str(), 0755);
        // The hit lies in the last place searched (the root, no resolution
        // directory), so resolving it the first time walks all 12 candidates.
        std::ofstream(root + "ui/button.png") << "x";
        e2d::FileUtilsLinux::setResourceRoot(root);
        e2d::FileUtils::destroyInstance();
        fs = e2d::FileUtils::getInstance();
        fs->setSearchPaths(kSearchPaths);
        fs->setSearchResolutionsOrder(kResolutions);
    }
    ~BenchTree() { e2d::FileUtils::destroyInstance(); }
};

BenchTree& benchTree()
{
    static BenchTree t;
    return t;
}

void BM_FullPathCacheHit(benchmark::State& state)
{
    auto& t = benchTree();
    const std::string name = "ui/button.png";
    if (t.fs->fullPathForFilename(name).empty())
        state.SkipWithError("fixture not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.fs->fullPathForFilename(name));
}
BENCHMARK(BM_FullPathCacheHit);

// Floor of the hit: the same probe and string copy on a bare hash map.
void BM_BareMapProbe(benchmark::State& state)
{
    auto& t = benchTree();
    std::unordered_map<std::string, std::string> cache;
    for (int i = 0; i < 64; ++i)
        cache.emplace("ui/other" + std::to_string(i) + ".png", t.root + "x");
    cache.emplace("ui/button.png", t.root + "ui/button.png");
    const std::string name = "ui/button.png";
    for (auto _ : state) {
        auto it = cache.find(name);
        std::string copy = it != cache.end() ? it->second : std::string();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_BareMapProbe);

void BM_FullPathMiss(benchmark::State& state)
{
    auto& t = benchTree();
    const std::string name = "ui/missing.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(t.fs->fullPathForFilename(name));
    state.counters["places"] =
        static_cast<double>(t.fs->getSearchPaths().size() * t.fs->getSearchResolutionsOrder().size());
}
BENCHMARK(BM_FullPathMiss);

// Floor of the miss: the same number of stat calls on the same candidates.
void BM_BareStatOfEveryCandidate(benchmark::State& state)
{
    auto& t = benchTree();
    std::vector<std::string> candidates;
    for (const auto& sp : t.fs->getSearchPaths())
        for (const auto& rd : t.fs->getSearchResolutionsOrder())
            candidates.push_back(t.root + sp + "ui/" + rd + "missing.png");
    for (auto _ : state) {
        for (const auto& c : candidates) {
            struct stat st;
            benchmark::DoNotOptimize(::stat(c.c_str(), &st));
        }
    }
}
BENCHMARK(BM_BareStatOfEveryCandidate);

// A writable folder of range(0) other files (saves, downloads) beside the
// 4 KiB files written.
// E2D_BENCH_WRITE_ROOT: where the folder goes (/tmp when unset); a memory
// file system there leaves out the disk and shows the code's own cost.
std::string writeRoot()
{
    const char* base = std::getenv("E2D_BENCH_WRITE_ROOT");
    return base && *base ? base : "/tmp";
}

struct WriteFolder {
    e2d::test::TempTree tree{writeRoot()};
    std::string root = tree.root();
    std::vector<unsigned char> bytes = std::vector<unsigned char>(4096, 'x');

    explicit WriteFolder(int others)
    {
        for (int i = 0; i < others; ++i)
            std::ofstream(root + "other" + std::to_string(i) + ".dat") << i;
    }
};

void folderSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(0)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// The same file written again and again: every write but the first in the
// run, which is when the folder is read.
void BM_AtomicWrite(benchmark::State& state)
{
    WriteFolder folder(static_cast<int>(state.range(0)));
    const std::string path = folder.root + "save.dat";
    for (auto _ : state) {
        if (!e2d::AtomicFileWriter::write(path, folder.bytes.data(), folder.bytes.size()))
            state.SkipWithError("write failed");
    }
    state.SetLabel("floor: BM_PlainTemporaryWriteAndRename");
}
BENCHMARK(BM_AtomicWrite)->Apply(folderSizes);

// A new file each time, as each download writes its validator beside the
// downloads before it.
void BM_AtomicWriteOfANewFile(benchmark::State& state)
{
    WriteFolder folder(static_cast<int>(state.range(0)));
    unsigned serial = 0;
    for (auto _ : state) {
        const std::string path = folder.root + "new" + std::to_string(serial++) + ".dat";
        if (!e2d::AtomicFileWriter::write(path, folder.bytes.data(), folder.bytes.size()))
            state.SkipWithError("write failed");
    }
    state.SetLabel("floor: BM_PlainTemporaryWriteAndRename");
}
BENCHMARK(BM_AtomicWriteOfANewFile)->Apply(folderSizes);

// The first write into the folder in a run, every time: the one write that
// reads the whole folder.
void BM_AtomicWriteFirstOfARun(benchmark::State& state)
{
    WriteFolder folder(static_cast<int>(state.range(0)));
    const std::string path = folder.root + "save.dat";
    for (auto _ : state) {
        e2d::AtomicFileWriter::forgetFoldersForTesting();
        if (!e2d::AtomicFileWriter::write(path, folder.bytes.data(), folder.bytes.size()))
            state.SkipWithError("write failed");
    }
    state.SetLabel("floor: BM_PlainTemporaryWriteAndRename");
}
BENCHMARK(BM_AtomicWriteFirstOfARun)->Apply(folderSizes);

// Floor of the write: a temporary file made with O_EXCL, written, made
// durable and renamed over the target, and the rename made durable.
void BM_PlainTemporaryWriteAndRename(benchmark::State& state)
{
    WriteFolder folder(static_cast<int>(state.range(0)));
    const std::string path = folder.root + "save.dat";
    unsigned serial = 0;
    for (auto _ : state) {
        const std::string temp = path + ".tmp." + std::to_string(serial++);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, folder.bytes.data(), folder.bytes.size()) != ssize_t(folder.bytes.size()) ||
            ::fsync(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
        const int dir = ::open(folder.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
}
BENCHMARK(BM_PlainTemporaryWriteAndRename)->Apply(folderSizes);

} // namespace
