#pragma once
// Unpacks compressed resources held in memory: gzip and zlib streams, and the
// CCZ container (a 16-byte big-endian header in front of a zlib stream) with
// its "CCZp" form, whose payload words are XOR-encoded with a key stream
// derived from a 128-bit key.
//
// Thread safety: the inflaters keep no shared state. The key is meant to be
// set once at start-up, before any resource is decoded; the key stream is then
// derived exactly once (on the first "CCZp" decode, from whichever thread gets
// there first) and only read afterwards. A key part changed after that is
// refused, because the stream in use can no longer follow it.

#include <cstddef>
#include <cstdint>

namespace e2d {

class ZipUtils {
public:
    // Inflates a gzip or zlib stream (detected from its header) into a malloc'ed
    // buffer the caller frees; its size may exceed the returned length. The
    // caller owns a buffer only when the result is positive: on any failure,
    // and for a stream that inflates to nothing, *out is null and the result
    // is 0. A stream that ends early, makes no progress or would inflate past
    // getInflateLimit() fails.
    static std::int64_t inflateMemory(const unsigned char* in, std::int64_t inLength, unsigned char** out);
    // maxLength, when positive, caps the output below getInflateLimit() for
    // callers that know how big their data can honestly be.
    static std::int64_t inflateMemoryWithHint(const unsigned char* in, std::int64_t inLength, unsigned char** out,
                                              std::int64_t outLengthHint, std::int64_t maxLength = 0);

    static bool isGZipBuffer(const unsigned char* buffer, std::int64_t length);
    static bool isCCZBuffer(const unsigned char* buffer, std::int64_t length);

    // The uncompressed length from the header, or -1 (and *out null). For the
    // "CCZp" form the caller's bytes are decoded in place. The header's length
    // must not exceed getInflateLimit() nor what the stream's size could hold
    // (kMaxDeflateRatio), and must be exactly what the stream inflates to.
    static int inflateCCZBuffer(unsigned char* buffer, std::int64_t length, unsigned char** out);

    // Part index 0..3 of the 128-bit key; values are never logged.
    static void setPvrEncryptionKeyPart(int index, std::uint32_t value);
    static void setPvrEncryptionKey(std::uint32_t part0, std::uint32_t part1, std::uint32_t part2, std::uint32_t part3);
    // The key this build ships (a build setting); the application hands it to
    // setPvrEncryptionKey at start-up.
    static std::uint32_t getBuildPvrEncryptionKeyPart(int index);

    // XOR-decodes count 32-bit words in place: the first 512, then every 64th.
    static void decodeEncodedPvr(std::uint32_t* words, std::int64_t count);

    // Upper bound on any single inflated output (default 256 MiB).
    static std::int64_t getInflateLimit();
    static void setInflateLimit(std::int64_t bytes);

    // Most bytes one compressed byte of a deflate stream can stand for: a
    // maximal match costs two bits and yields 258 bytes. Readers use it to
    // refuse a declared size before allocating for it.
    static constexpr std::int64_t kMaxDeflateRatio = 1032;

    // Key-stream length in words, for callers that encode test payloads.
    static constexpr int kKeyStreamWords = 1024;
    // Encodes (or decodes: XOR is its own inverse) a run of little-endian words
    // held in bytes that need not be aligned.
    static void xorEncodedWords(unsigned char* bytes, std::int64_t wordCount);
};

} // namespace e2d
