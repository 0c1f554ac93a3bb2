// The costs an update adds on top of the bare libraries, each beside its
// floor in the same run:
// - unpacking a package (64 files of 64 KiB) through ArchiveExtractor, with
//   its name checks, size limits and temp + rename per file, against a plain
//   minizip loop writing each entry straight to its file (goal: within 1.5x);
// - the MD5 check of a downloaded 16 MiB file against one digest over the
//   same bytes already in memory (goal: within 1.3x);
// - a key-value store write and read against the same prepared SQLite
//   statements stepped by hand (goal: within 1.2x).

#include "network/ArchiveExtractor.h"
#include "network/FileChecksum.h"
#include "network/LocalStorage.h"
#include "support/TempTree.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Together 4 MiB of unpacked content, which both unpacking benchmarks report per iteration; the
// archive itself is smaller.
constexpr int kPackageFiles = 64;
constexpr size_t kPackageFileBytes = 64 * 1024;
constexpr size_t kChecksumBytes = 16 * 1024 * 1024;

// Text that compresses about as well as scripts and layouts do.
std::string benchContent(size_t bytes, unsigned seed)
{
    std::string text;
    text.reserve(bytes);
    // Unsigned arithmetic wraps, so a seed gives the same text in every run. The + 1 keeps seed 0
    // from starting at zero: x starts at 1, steps to 1103527590, and the first line reads
    // value_623 and getChildByTag(0).
    unsigned x = seed * 2654435761u + 1;
    while (text.size() < bytes) {
        x = x * 1103515245u + 12345u;
        text += "local value_" + std::to_string((x >> 8) % 997) + " = node:getChildByTag(" +
                std::to_string((x >> 4) % 31) + ")\n";
    }
    // The last line usually runs past the size asked for. Cutting it makes the length exact, which
    // the byte totals reported by the benchmarks depend on.
    text.resize(bytes);
    return text;
}

e2d::test::TempTree& benchFolder()
{
    // Made on first use and kept until the program exits, so the archive, both output folders and
    // the checksum file share one place.
    static e2d::test::TempTree folder;
    return folder;
}

const std::string& benchPackage()
{
    // Built once, by whichever unpacking benchmark runs first. Both ask for it before their timed
    // loop, so compression is never timed and both read the same archive.
    static const std::string path = [] {
        const std::string zipPath = benchFolder().root() + "package.zip";
        zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
        for (int i = 0; i < kPackageFiles; ++i) {
            // Spreads the files over four folders, 16 in each: i = 5 becomes src/part1/file5.lua.
            // The extractors therefore have folders to make as well as files.
            const std::string name = "src/part" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".lua";
            const std::string content = benchContent(kPackageFileBytes, static_cast<unsigned>(i));
            zip_fileinfo info{};
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        return zipPath;
    }();
    return path;
}

void benchMakeFolders(const std::string& path)
{
    // Makes each parent in turn, outermost first, because mkdir creates one level only. The search
    // starts at 1 to pass over a leading slash, and what follows the last slash is the file name,
    // so it is not made. Results are ignored: a folder that already exists is the usual case, and
    // one that could not be made shows up when the file is opened.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0777);
}

// The floor: every entry written straight to its place, nothing checked.
bool plainExtract(const std::string& archive, const std::string& folder)
{
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return false;
    std::vector<char> buffer(8192);
    bool ok = true;
    // Ends after the last entry, or early once an entry has set ok to false; either way the
    // archive is closed below.
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK && ok; more = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        const std::string target = folder + name;
        benchMakeFolders(target);
        // Mode wb empties an existing file, so later iterations can write over the output of
        // earlier ones.
        FILE* out = std::fopen(target.c_str(), "wb");
        ok = out && unzOpenCurrentFile(zip) == UNZ_OK;
        // A 64 KiB entry takes eight reads of the 8 KiB buffer, then a read of 0 ends the loop. A
        // short write clears ok, which stops this loop and the outer one.
        for (int n; ok && (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
            ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
        unzCloseCurrentFile(zip);
        if (out)
            std::fclose(out);
    }
    unzClose(zip);
    return ok;
}

void BM_UnpackPackage_ArchiveExtractor(benchmark::State& state)
{
    const std::string& archive = benchPackage();
    const std::string folder = benchFolder().root() + "extracted/";
    for (auto _ : state) {
        std::string error;
        if (!e2d::extension::ArchiveExtractor::extract(archive, folder, &error))
            state.SkipWithError(error.c_str());
    }
    // Counts unpacked bytes, as the floor does, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * kPackageFiles * static_cast<int64_t>(kPackageFileBytes));
}
BENCHMARK(BM_UnpackPackage_ArchiveExtractor)->Unit(benchmark::kMillisecond);

void BM_UnpackPackage_PlainMinizipFloor(benchmark::State& state)
{
    const std::string& archive = benchPackage();
    // A folder of its own, so neither benchmark writes over the other's files.
    const std::string folder = benchFolder().root() + "plain/";
    for (auto _ : state) {
        if (!plainExtract(archive, folder))
            state.SkipWithError("plain extraction failed");
    }
    state.SetBytesProcessed(state.iterations() * kPackageFiles * static_cast<int64_t>(kPackageFileBytes));
}
BENCHMARK(BM_UnpackPackage_PlainMinizipFloor)->Unit(benchmark::kMillisecond);

const std::string& checksumFile()
{
    static const std::string path = [] {
        const std::string file = benchFolder().root() + "download.bin";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // anyone gets the path to read.
        std::ofstream(file, std::ios::binary) << benchContent(kChecksumBytes, 7);
        return file;
    }();
    return path;
}

void BM_Md5OfDownload_FileChecksum(benchmark::State& state)
{
    const std::string& file = checksumFile();
    // Taken from the file itself, once and outside the timing, so that the timed check compares
    // against a matching digest.
    const std::string expected = e2d::extension::FileChecksum::md5Hex(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(e2d::extension::FileChecksum::matchesMd5(file, expected));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kChecksumBytes));
}
BENCHMARK(BM_Md5OfDownload_FileChecksum)->Unit(benchmark::kMillisecond);

void BM_Md5OfDownload_InMemoryDigestFloor(benchmark::State& state)
{
    // Same size and seed as checksumFile(), hence the same bytes, but made before the loop so that
    // only the digest is timed.
    const std::string bytes = benchContent(kChecksumBytes, 7);
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kChecksumBytes));
}
BENCHMARK(BM_Md5OfDownload_InMemoryDigestFloor)->Unit(benchmark::kMillisecond);

void BM_KeyValue_LocalStorage(benchmark::State& state)
{
    e2d::localStorageInit("");
    std::string value;
    int i = 0;
    for (auto _ : state) {
        // The mask cycles through key0 to key1023, then starts again at key0. From the 1,025th
        // pass on, writes replace existing rows and the table stops growing. Each pass is one
        // write and one read of the key just written.
        const std::string key = "key" + std::to_string(i++ & 1023);
        e2d::localStorageSetItem(key, "some saved setting");
        benchmark::DoNotOptimize(e2d::localStorageGetItem(key, value));
    }
    e2d::localStorageFree();
}
BENCHMARK(BM_KeyValue_LocalStorage);

void BM_KeyValue_BareSqliteFloor(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The table must exist before the statements are prepared, since SQLite compiles them against
    // the schema.
    sqlite3_exec(db, "CREATE TABLE data(key TEXT PRIMARY KEY,value TEXT);", nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_prepare_v2(db, "REPLACE INTO data (key, value) VALUES (?,?);", -1, &set, nullptr);
    sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key=?;", -1, &get, nullptr);
    std::string value;
    int i = 0;
    for (auto _ : state) {
        const std::string key = "key" + std::to_string(i++ & 1023);
        sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(set, 2, "some saved setting", -1, SQLITE_TRANSIENT);
        sqlite3_step(set);
        // A stepped statement must be reset before it can be bound again in the next pass.
        sqlite3_reset(set);
        sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // The column text belongs to SQLite and is valid only until the statement is stepped or
        // reset, so it is copied before the reset below.
        if (sqlite3_step(get) == SQLITE_ROW)
            value.assign(reinterpret_cast<const char*>(sqlite3_column_text(get, 0)));
        sqlite3_reset(get);
        benchmark::DoNotOptimize(value);
    }
    // Statements go before the connection: sqlite3_close refuses to close while any are left.
    sqlite3_finalize(set);
    sqlite3_finalize(get);
    sqlite3_close(db);
}
BENCHMARK(BM_KeyValue_BareSqliteFloor);

} // namespace
