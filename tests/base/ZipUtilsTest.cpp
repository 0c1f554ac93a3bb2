/*
 * Packs test data with zlib, wraps some of it in a CCZ header and checks what ZipUtils makes of
 * good, damaged and encoded buffers. Encoded input depends on a key stream shared by the whole
 * process, so the tests that use it set the same key first. The inflate calls hand back a buffer
 * through an out pointer, which the test then owns and must free, and leave that pointer null on
 * failure.
 */
#include "base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using e2d::ZipUtils;

namespace {

using Bytes = std::vector<unsigned char>;

// The same key every test of this process uses: the key stream is derived
// once and cannot follow a later change.
constexpr std::uint32_t kTestKey[4] = {0x11223344u, 0x55667788u, 0x99aabbccu, 0xddeeff00u};

// Called at the start of a test that needs the key, because any of them may run first or alone and
// so be the one that fixes the stream.
void useTestKey()
{
    ZipUtils::setPvrEncryptionKey(kTestKey[0], kTestKey[1], kTestKey[2], kTestKey[3]);
}

// Window bits of 15 ask zlib for its own wrapper, and adding 16 asks for a gzip one.
Bytes zipDeflate(const Bytes& data, bool gzip)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // Sized by deflateBound() so that a single deflate() call with Z_FINISH can complete the
    // stream.
    Bytes out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The i / 300 term shifts the values every 300 bytes, so a block that lands in the wrong place is
// more likely to be noticed.
Bytes patterned(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * 7 + i / 300) & 0xFF);
    return b;
}

void putBigEndian32(unsigned char* p, std::uint32_t v)
{
    p[0] = v >> 24;
    p[1] = v >> 16;
    p[2] = v >> 8;
    p[3] = v;
}

// Builds a 16-byte header followed by a zlib stream. Bytes 8 to 11 stay zero, and a declared
// length of 0 means the real payload size.
Bytes makeCCZ(const Bytes& payload, char kind, std::uint16_t version = 0, std::uint16_t compression = 0,
              std::uint32_t declared = 0)
{
    Bytes z = zipDeflate(payload, false);
    Bytes b(16 + z.size());
    std::memcpy(b.data(), "CCZ", 3);
    b[3] = static_cast<unsigned char>(kind);
    b[4] = compression >> 8;
    b[5] = compression & 0xFF;
    b[6] = version >> 8;
    b[7] = version & 0xFF;
    putBigEndian32(&b[12], declared ? declared : static_cast<std::uint32_t>(payload.size()));
    std::memcpy(b.data() + 16, z.data(), z.size());
    // Must come last: the encoding covers the length field at offset 12 as well as the stream. The
    // division drops up to three trailing bytes, which stay unencoded.
    if (kind == 'p')
        ZipUtils::xorEncodedWords(b.data() + 12, static_cast<std::int64_t>(b.size() - 12) / 4);
    return b;
}

// These buffers are released with std::free, so the default deleter of unique_ptr would not match.
struct Freed {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Owned = std::unique_ptr<unsigned char, Freed>;

} // namespace

TEST(ZipUtils, GzipAndZlibOfTheSameDataInflateAlike)
{
    const Bytes data = patterned(1000);
    for (bool gzip : {false, true}) {
        const Bytes packed = zipDeflate(data, gzip);
        EXPECT_EQ(ZipUtils::isGZipBuffer(packed.data(), packed.size()), gzip);
        unsigned char* out = nullptr;
        const auto n = ZipUtils::inflateMemory(packed.data(), packed.size(), &out);
        // Takes ownership before the ASSERT, which leaves the function on failure and would
        // otherwise leak the buffer.
        Owned own(out);
        ASSERT_EQ(n, 1000);
        EXPECT_EQ(0, std::memcmp(out, data.data(), 1000));
    }
}

TEST(ZipUtils, OutputBeyondTheFirstChunkIsReturnedWhole)
{
    const Bytes data = patterned(1'000'000);
    const Bytes packed = zipDeflate(data, true);
    unsigned char* out = nullptr;
    const auto n = ZipUtils::inflateMemory(packed.data(), packed.size(), &out);
    Owned own(out);
    ASSERT_EQ(n, 1'000'000);
    EXPECT_EQ(0, std::memcmp(out, data.data(), data.size()));
}

TEST(ZipUtils, TruncatedCorruptAndOversizedStreamsFail)
{
    const Bytes data = patterned(600'000);
    const Bytes packed = zipDeflate(data, false);
    Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
    Bytes corrupt = packed;
    // Skips the two-byte zlib header, so the damage hits the compressed data and not the format
    // check.
    corrupt[2] ^= 0xFF;
    corrupt[3] ^= 0x55;
    for (const Bytes* in : {&truncated, &corrupt}) {
        // Starts as a non-null dummy, so a null afterwards shows that the call itself reset it.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemory(in->data(), in->size(), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
    // Valid streams of nothing: no buffer is handed back with a result of 0.
    for (bool gzip : {false, true}) {
        // Packing nothing still gives a valid stream, yet its result of 0 equals that of a
        // failure.
        const Bytes empty = zipDeflate({}, gzip);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemory(empty.data(), empty.size(), &out), 0) << gzip;
        EXPECT_EQ(out, nullptr) << gzip;
    }
    // A bomb: a small stream whose output passes the cap.
    const auto saved = ZipUtils::getInflateLimit();
    // The limit is shared state and is put back below. The checks in between are EXPECTs, so a
    // failure doesn't skip that step.
    ZipUtils::setInflateLimit(300'000);
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(packed.data(), packed.size(), &out), 0);
    EXPECT_EQ(out, nullptr);
    ZipUtils::setInflateLimit(saved);
}

TEST(ZipUtils, CCZRecognition)
{
    Bytes b(16, 0);
    std::memcpy(b.data(), "CCZ!", 4);
    EXPECT_TRUE(ZipUtils::isCCZBuffer(b.data(), 16));
    // One byte short of a full header is refused even though the magic matches.
    EXPECT_FALSE(ZipUtils::isCCZBuffer(b.data(), 15));
    b[3] = '?';
    EXPECT_FALSE(ZipUtils::isCCZBuffer(b.data(), 16));
    b[3] = 'p';
    EXPECT_TRUE(ZipUtils::isCCZBuffer(b.data(), 16));
}

TEST(ZipUtils, PlainAndEncodedCCZInflate)
{
    useTestKey();
    const Bytes data = patterned(70'000);
    for (char kind : {'!', 'p'}) {
        Bytes b = makeCCZ(data, kind);
        unsigned char* out = nullptr;
        const int n = ZipUtils::inflateCCZBuffer(b.data(), b.size(), &out);
        Owned own(out);
        ASSERT_EQ(n, 70'000) << kind;
        EXPECT_EQ(0, std::memcmp(out, data.data(), data.size()));
    }
}

TEST(ZipUtils, CCZHeaderRefusals)
{
    useTestKey();
    const Bytes data = patterned(5000);
    struct Case {
        const char* name;
        Bytes buffer;
    };
    Bytes badStream = makeCCZ(data, '!');
    // Offset 20 is four bytes into the stream, behind the 16-byte header.
    badStream[20] ^= 0xFF;
    // The real length is 5000, so declaring 5001 or 4999 shows that the length must match exactly
    // in both directions.
    const Case cases[] = {
        {"version 3", makeCCZ(data, '!', 3)},
        {"compression 1", makeCCZ(data, '!', 0, 1)},
        {"CCZp version 1", makeCCZ(data, 'p', 1)},
        {"length larger than the stream", makeCCZ(data, '!', 0, 0, 5001)},
        {"length smaller than the stream", makeCCZ(data, '!', 0, 0, 4999)},
        {"length over the limit", makeCCZ(data, '!', 0, 0, 0xFFFFFFF0u)},
        {"corrupt stream", badStream},
    };
    for (const Case& c : cases) {
        Bytes b = c.buffer;
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        // Failure is -1 here, while inflateMemory() reports 0.
        EXPECT_EQ(ZipUtils::inflateCCZBuffer(b.data(), b.size(), &out), -1) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }
}

TEST(ZipUtils, DecodingTouchesTheHeadAndEveryStrideWordAndRoundTrips)
{
    useTestKey();
    const int count = 1000;
    // XOR with zero leaves the key stream word itself, so a non-zero entry marks a word that was
    // touched.
    std::vector<std::uint32_t> zero(count, 0);
    ZipUtils::decodeEncodedPvr(zero.data(), count);
    std::vector<int> touched;
    for (int i = 0; i < count; ++i)
        if (zero[i] != 0)
            touched.push_back(i);
    std::vector<int> expected;
    for (int i = 0; i < 512; ++i)
        expected.push_back(i);
    // For 1000 words this adds 512, 576 and so on up to 960, eight words after the first 512.
    for (int i = 512; i < count; i += 64)
        expected.push_back(i);
    EXPECT_EQ(touched, expected);

    std::vector<std::uint32_t> words(count);
    for (int i = 0; i < count; ++i)
        words[i] = 0x01010101u * static_cast<std::uint32_t>(i);
    auto original = words;
    ZipUtils::decodeEncodedPvr(words.data(), count);
    // Without this check, a decoder that did nothing would pass the round trip.
    EXPECT_NE(words, original);
    ZipUtils::decodeEncodedPvr(words.data(), count);
    EXPECT_EQ(words, original);
}

TEST(ZipUtils, TrailingBytesOfAnEncodedBufferStayAsTheyAre)
{
    useTestKey();
    for (int extra = 1; extra <= 3; ++extra) {
        // Forty bytes behind offset 12 make ten whole words, and the one to three extra bytes must
        // keep their 0xAB.
        Bytes b(12 + 40 + extra, 0xAB);
        ZipUtils::xorEncodedWords(b.data() + 12, (static_cast<std::int64_t>(b.size()) - 12) / 4);
        for (int i = 0; i < extra; ++i)
            EXPECT_EQ(b[b.size() - 1 - i], 0xAB);
    }
}

TEST(ZipUtils, KeyPartsCannotChangeOnceTheStreamIsInUse)
{
    useTestKey();
    std::uint32_t probe[1] = {0};
    // Decoding a zero word reveals the first key stream word and makes sure the stream is in use
    // before the key part is changed.
    ZipUtils::decodeEncodedPvr(probe, 1);
    ZipUtils::setPvrEncryptionKeyPart(0, kTestKey[0] ^ 1);
    std::uint32_t again[1] = {0};
    ZipUtils::decodeEncodedPvr(again, 1);
    EXPECT_EQ(probe[0], again[0]);
    // Puts the changed key part back for the tests that follow.
    useTestKey();
}
