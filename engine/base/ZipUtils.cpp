/*
 * Inflates zlib, gzip and CCZ data into malloc'd buffers that the caller must free, and undoes the
 * XOR encoding of texture words. Inflation is bounded by one process-wide limit, and a failed call
 * logs the reason and leaves the output pointer null. The XOR words come from a key stream that is
 * built from four key parts on the first decode and then stays fixed. Key parts therefore have to
 * be set before the first decode, whether that is a direct call or a CCZ buffer of the 'p' kind.
 */
#include "base/ZipUtils.h"

#include "base/Log.h"

#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#ifndef E2D_TEXTURE_KEY_PARTS
// A build may supply its own four comma-separated words; they become the initialiser list of
// s_buildKey.
#define E2D_TEXTURE_KEY_PARTS 0u, 0u, 0u, 0u
#endif

namespace e2d {

namespace {

constexpr std::int64_t kFirstInflateChunk = 256 * 1024;
// Bytes 0 to 3 hold the signature, 4 the compression type, 6 the version and 12 the inflated
// length; the deflated payload starts at 16.
constexpr int kCCZHeaderSize = 16;
// Words 0 to 511 are all encoded; after them only one word in 64 is: 512, 576, 640 and so on.
constexpr int kDecodedHeadWords = 512;
constexpr int kDecodedStride = 64;

// Read once at the start of an inflation, so a change affects later calls only.
std::atomic<std::int64_t> s_inflateLimit{256ll * 1024 * 1024};

// The key parts are written at start-up on the main thread and read by
// whichever thread derives the stream; atomics keep that hand-over defined.
std::atomic<std::uint32_t> s_keyParts[4] = {};
std::atomic<bool> s_keyStreamDerived{false};
std::once_flag s_keyStreamOnce;
std::uint32_t s_keyStream[ZipUtils::kKeyStreamWords];

const std::uint32_t s_buildKey[4] = {E2D_TEXTURE_KEY_PARTS};

// XXTEA (corrected block TEA) encryption of the whole stream in place.
void zipEncryptBlock(std::uint32_t* v, int n, const std::uint32_t key[4])
{
    const std::uint32_t delta = 0x9e3779b9u;
    // Short blocks get more rounds: n = 2 gives 32, while from n = 53 on the division yields 0 and
    // 6 remain.
    int rounds = 6 + 52 / n;
    std::uint32_t sum = 0;
    // z is the word before the current one; the block is cyclic, so word 0 follows the last word.
    std::uint32_t z = v[n - 1];
    do {
        sum += delta;
        const std::uint32_t e = (sum >> 2) & 3;
        for (int p = 0; p < n; ++p) {
            // For the last word this wraps to v[0], which the current round has already changed,
            // so the order of the loop matters.
            const std::uint32_t y = v[(p + 1) % n];
            const std::uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                     ((sum ^ y) + (key[(static_cast<std::uint32_t>(p) & 3) ^ e] ^ z));
            v[p] += mx;
            z = v[p];
        }
    } while (--rounds);
}

void zipDeriveKeyStream()
{
    std::uint32_t key[4];
    for (int i = 0; i < 4; ++i)
        key[i] = s_keyParts[i].load();
    // The plaintext is all zeros, so the stream depends on the key parts alone.
    std::memset(s_keyStream, 0, sizeof(s_keyStream));
    zipEncryptBlock(s_keyStream, ZipUtils::kKeyStreamWords, key);
    s_keyStreamDerived.store(true);
}

const std::uint32_t* zipKeyStream()
{
    // Threads that arrive during the derivation wait here for it to finish; afterwards the stream
    // is only read, so it needs no lock.
    std::call_once(s_keyStreamOnce, zipDeriveKeyStream);
    return s_keyStream;
}

std::uint32_t zipReadBigEndian32(const unsigned char* p)
{
    // Each byte is widened before shifting, because a byte of 0x80 or more shifted by 24 would
    // overflow a signed int. The bytes 00 01 00 00 give 65536.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

std::uint16_t zipReadBigEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t zipLoadLittleEndian(const unsigned char* p)
{
    // Assembling from bytes gives the same word on any host and needs no alignment of p.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void zipStoreLittleEndian(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Calls visit(wordIndex, keyWord) for every word the encoding touches.
template <typename Visit> void zipForEachEncodedWord(std::int64_t count, Visit visit)
{
    const std::uint32_t* key = zipKeyStream();
    // k runs on from the dense head into the sparse tail, wrapping at the stream's end. A count of
    // 600 makes 514 visits: 512 in the head, then words 512 and 576.
    int k = 0;
    const std::int64_t head = count < kDecodedHeadWords ? count : kDecodedHeadWords;
    for (std::int64_t i = 0; i < head; ++i) {
        visit(i, key[k]);
        k = (k + 1) % ZipUtils::kKeyStreamWords;
    }
    for (std::int64_t i = kDecodedHeadWords; i < count; i += kDecodedStride) {
        visit(i, key[k]);
        k = (k + 1) % ZipUtils::kKeyStreamWords;
    }
}

} // namespace

std::int64_t ZipUtils::getInflateLimit()
{
    return s_inflateLimit.load();
}

void ZipUtils::setInflateLimit(std::int64_t bytes)
{
    // Zero or a negative value is ignored, which keeps the limit positive.
    if (bytes > 0)
        s_inflateLimit.store(bytes);
}

std::int64_t ZipUtils::inflateMemory(const unsigned char* in, std::int64_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kFirstInflateChunk);
}

std::int64_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, std::int64_t inLength, unsigned char** out,
                                             std::int64_t outLengthHint, std::int64_t maxLength)
{
    if (!out)
        return 0;
    *out = nullptr;
    std::int64_t limit = getInflateLimit();
    // A caller's maxLength can only tighten the process-wide limit, never raise it.
    if (maxLength > 0 && maxLength < limit)
        limit = maxLength;
    // zlib counts available input in a uInt, so a longer input cannot be passed in one piece.
    if (!in || inLength <= 0 || inLength > std::numeric_limits<uInt>::max()) {
        log("ZipUtils: refusing to inflate %lld bytes: empty or too large input", static_cast<long long>(inLength));
        return 0;
    }
    std::int64_t capacity = outLengthHint > 0 ? outLengthHint : kFirstInflateChunk;
    if (capacity > limit)
        capacity = limit;

    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
    if (!buffer) {
        log("ZipUtils: cannot allocate %lld bytes for inflation", static_cast<long long>(capacity));
        return 0;
    }

    z_stream stream;
    // Null allocator fields make zlib use its default allocation functions.
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(capacity);
    // 15 allows the largest window; adding 32 makes zlib detect a zlib or gzip header by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        std::free(buffer);
        log("ZipUtils: inflateInit2 failed");
        return 0;
    }

    const char* reason = nullptr;
    for (;;) {
        const int err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END)
            break;
        if (err == Z_NEED_DICT || err == Z_DATA_ERROR) {
            reason = "corrupt stream";
            break;
        }
        if (err == Z_MEM_ERROR) {
            reason = "out of memory";
            break;
        }
        if (stream.avail_out > 0) {
            // Room left but no end of stream: the input ran out (a truncated
            // stream) or inflate can make no further progress.
            if (stream.avail_in == 0 || err == Z_BUF_ERROR) {
                reason = "truncated stream";
                break;
            }
            continue;
        }
        // The buffer is full and the stream has not ended, so more room is needed; at the limit
        // that is an error.
        if (capacity >= limit) {
            reason = "output exceeds the inflate limit";
            break;
        }
        // Doubling keeps the number of reallocations low: 256 KiB reaches 256 MiB in ten steps.
        std::int64_t grown = capacity * 2;
        if (grown > limit)
            grown = limit;
        // avail_out is a uInt too, so one growth step must fit in it.
        if (grown - capacity > std::numeric_limits<uInt>::max())
            grown = capacity + std::numeric_limits<uInt>::max();
        // Kept apart from buffer, because a failed realloc leaves the old block allocated and it
        // still has to be freed below.
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, static_cast<size_t>(grown)));
        if (!bigger) {
            reason = "out of memory";
            break;
        }
        buffer = bigger;
        // realloc may have moved the block, so the write position is rebuilt; the old capacity is
        // the offset since the block was full.
        stream.next_out = buffer + capacity;
        stream.avail_out = static_cast<uInt>(grown - capacity);
        capacity = grown;
    }

    const std::int64_t produced = capacity - stream.avail_out;
    inflateEnd(&stream);
    // Zero is the failure result, so an empty but valid stream is reported as a failure as well.
    if (!reason && produced == 0)
        reason = "the stream holds no bytes";
    if (reason) {
        std::free(buffer);
        log("ZipUtils: inflation of %lld bytes failed: %s", static_cast<long long>(inLength), reason);
        return 0;
    }
    *out = buffer;
    return produced;
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, std::int64_t length)
{
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, std::int64_t length)
{
    // Demanding the full header length here lets inflateCCZBuffer read its fields without further
    // checks.
    return buffer && length >= kCCZHeaderSize && std::memcmp(buffer, "CCZ", 3) == 0 &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

// Returns the inflated size, or -1 on failure. A 'p' buffer is decoded in place, so passing the
// same one again would XOR it back into its encoded form.
int ZipUtils::inflateCCZBuffer(unsigned char* buffer, std::int64_t length, unsigned char** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!isCCZBuffer(buffer, length)) {
        log("ZipUtils: not a CCZ buffer (%lld bytes)", static_cast<long long>(length));
        return -1;
    }
    const std::uint16_t compressionType = zipReadBigEndian16(buffer + 4);
    const std::uint16_t version = zipReadBigEndian16(buffer + 6);
    if (buffer[3] == '!') {
        if (version > 2 || compressionType != 0) {
            log("ZipUtils: unsupported CCZ version %u or compression type %u", version, compressionType);
            return -1;
        }
    } else {
        if (version != 0 || compressionType != 0) {
            log("ZipUtils: unsupported CCZp version %u or compression type %u", version, compressionType);
            return -1;
        }
        // Must run before the length at byte 12 is read, since the encoding starts there while
        // type and version are plain. A 1000-byte buffer has 988 / 4 = 247 words; up to 3 trailing
        // bytes are left as they are.
        xorEncodedWords(buffer + 12, (length - 12) / 4);
    }

    const std::uint32_t declared = zipReadBigEndian32(buffer + 12);
    const std::int64_t limit = getInflateLimit();
    // The size is returned as an int, so it must fit one whatever the inflate limit is.
    if (declared == 0 || declared > limit || declared > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        log("ZipUtils: CCZ length %u is zero or over the inflate limit", declared);
        return -1;
    }
    const std::int64_t sourceLength = length - kCCZHeaderSize;
    if (static_cast<std::uint64_t>(sourceLength) > std::numeric_limits<uLong>::max()) {
        log("ZipUtils: CCZ payload too large");
        return -1;
    }
    // The header's length is only believed as far as the stream could fill it.
    if (declared > sourceLength * kMaxDeflateRatio) {
        log("ZipUtils: CCZ length %u is more than %lld compressed bytes can hold", declared,
            static_cast<long long>(sourceLength));
        return -1;
    }
    auto* dest = static_cast<unsigned char*>(std::malloc(declared));
    if (!dest) {
        log("ZipUtils: cannot allocate %u bytes for a CCZ payload", declared);
        return -1;
    }
    uLongf destLength = declared;
    const int err = uncompress(dest, &destLength, buffer + kCCZHeaderSize, static_cast<uLong>(sourceLength));
    // uncompress also succeeds on a stream shorter than dest, so the size is compared too.
    if (err != Z_OK || destLength != declared) {
        std::free(dest);
        log("ZipUtils: CCZ payload does not inflate to its declared %u bytes (zlib %d)", declared, err);
        return -1;
    }
    *out = dest;
    return static_cast<int>(declared);
}

void ZipUtils::setPvrEncryptionKeyPart(int index, std::uint32_t value)
{
    if (index < 0 || index > 3) {
        log("ZipUtils: key part index %d out of range 0..3", index);
        return;
    }
    // Tested before the derived flag, so setting the same key again stays silent even after
    // decoding has begun.
    if (s_keyParts[index].load() == value)
        return;
    // The stream is derived once, so a later part would be stored without having an effect.
    if (s_keyStreamDerived.load()) {
        log("ZipUtils: key part %d not changed: the key stream is already in use", index);
        return;
    }
    s_keyParts[index].store(value);
}

void ZipUtils::setPvrEncryptionKey(std::uint32_t part0, std::uint32_t part1, std::uint32_t part2, std::uint32_t part3)
{
    setPvrEncryptionKeyPart(0, part0);
    setPvrEncryptionKeyPart(1, part1);
    setPvrEncryptionKeyPart(2, part2);
    setPvrEncryptionKeyPart(3, part3);
}

std::uint32_t ZipUtils::getBuildPvrEncryptionKeyPart(int index)
{
    return index >= 0 && index < 4 ? s_buildKey[index] : 0;
}

void ZipUtils::decodeEncodedPvr(std::uint32_t* words, std::int64_t count)
{
    if (!words || count <= 0)
        return;
    // XOR is its own inverse, so a second call restores the encoded words. Words are taken in host
    // byte order here, whereas xorEncodedWords reads them as little-endian.
    zipForEachEncodedWord(count, [words](std::int64_t i, std::uint32_t key) { words[i] ^= key; });
}

void ZipUtils::xorEncodedWords(unsigned char* bytes, std::int64_t wordCount)
{
    if (!bytes || wordCount <= 0)
        return;
    zipForEachEncodedWord(wordCount, [bytes](std::int64_t i, std::uint32_t key) {
        // i counts words, so word 3 starts at byte 12.
        unsigned char* p = bytes + i * 4;
        zipStoreLittleEndian(p, zipLoadLittleEndian(p) ^ key);
    });
}

} // namespace e2d
