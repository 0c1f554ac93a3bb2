// Value copies, StringUtils::format and UTF-8 decoding, each beside a floor
// doing the same work with the bare standard library.

#include "base/StringUtils.h"
#include "base/Value.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>

namespace {

constexpr int kEntries = 64;

// The salt changes the values but not the keys: key5 holds 6 with salt 1 and 7 with salt 2. Source
// and target thus have the same 64 keys.
e2d::ValueMap makeValueMap(int salt)
{
    e2d::ValueMap m;
    for (int i = 0; i < kEntries; ++i)
        m["key" + std::to_string(i)] = e2d::Value(i + salt);
    return m;
}

std::unordered_map<std::string, int> makePlainMap(int salt)
{
    std::unordered_map<std::string, int> m;
    for (int i = 0; i < kEntries; ++i)
        m["key" + std::to_string(i)] = i + salt;
    return m;
}

// Copy into a value that already holds a map, so its nodes are reused.
void BM_ValueMapCopyAssign(benchmark::State& state)
{
    const e2d::Value source(makeValueMap(1));
    e2d::Value target(makeValueMap(2));
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_ValueMapCopyAssign);

void BM_Floor_PlainMapCopyAssign(benchmark::State& state)
{
    const auto source = makePlainMap(1);
    auto target = makePlainMap(2);
    for (auto _ : state) {
        // After the first pass the two maps are already equal, but the assignment does not check
        // for that and copies every entry again.
        target = source;
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_Floor_PlainMapCopyAssign);

void BM_Format(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(e2d::StringUtils::format("<Layer | Tag = %d>", 42));
}
BENCHMARK(BM_Format);

void BM_Floor_SnprintfOnStack(benchmark::State& state)
{
    for (auto _ : state) {
        // The text is 18 characters plus the terminator, so it fits without being cut.
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "<Layer | Tag = %d>", 42);
        benchmark::DoNotOptimize(std::string(buffer));
    }
}
BENCHMARK(BM_Floor_SnprintfOnStack);

std::string mixedText()
{
    std::string text;
    // Each round adds characters of 1, 1, 2, 3 and 4 bytes, covering every UTF-8 length: 11 bytes
    // for 5 code points. In all that is 2,816 bytes and 1,280 code points.
    for (int i = 0; i < 256; ++i)
        text += "ab\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
    return text;
}

void BM_Utf8ToUtf32(benchmark::State& state)
{
    const std::string text = mixedText();
    std::u32string out;
    for (auto _ : state) {
        e2d::StringUtils::UTF8ToUTF32(text, out);
        benchmark::DoNotOptimize(out);
    }
    // Counts the UTF-8 bytes read, not the code points made, so the rate compares with the
    // floor's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToUtf32);

// Widening each byte without decoding: the least any conversion must do.
void BM_Floor_WidenBytes(benchmark::State& state)
{
    const std::string text = mixedText();
    for (auto _ : state) {
        std::u32string out(text.size(), U'\0');
        // The cast to unsigned char matters where char is signed: without it the byte 0xC3 would
        // widen to 0xFFFFFFC3.
        for (std::size_t i = 0; i < text.size(); ++i)
            out[i] = static_cast<unsigned char>(text[i]);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Floor_WidenBytes);

} // namespace
