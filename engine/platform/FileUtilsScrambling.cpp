// Resource scrambling: the stored form is the key XORed with the scramble
// byte (the marker), then the payload XORed with the same byte.

#include "platform/FileUtils.h"

#include "base/Log.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef E2D_RESOURCE_SCRAMBLING_KEY
#error "E2D_RESOURCE_SCRAMBLING_KEY must come from the build settings"
#endif

namespace e2d {

namespace {

// XORs all key bytes into one. For the key "abc" that is 0x61 ^ 0x62 ^ 0x63 = 0x60. An empty key
// gives 0, which would change nothing.
unsigned char scrambleByteOf(const std::string& key)
{
    unsigned char b = 0;
    for (unsigned char c : key)
        b ^= c;
    return b;
}

// True only when at least one payload byte follows a complete marker. With the key "abc" the
// marker is 01 02 03. The length test also keeps the loop inside the input.
bool startsWithScrambleMarker(const unsigned char* bytes, int length, const std::string& key)
{
    if (length <= 0 || key.empty() || key.size() >= static_cast<size_t>(length))
        return false;
    const unsigned char x = scrambleByteOf(key);
    for (size_t i = 0; i < key.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i] ^ x) != static_cast<unsigned char>(key[i]))
            return false;
    }
    return true;
}

} // namespace

std::string FileUtils::getEncryptKey()
{
    return E2D_RESOURCE_SCRAMBLING_KEY;
}

bool FileUtils::isEncrypted(const unsigned char* bytes, int length, const std::string& key)
{
    // An input no longer than the key counts as scrambled without a look at its
    // bytes; scripts rely on that answer, and decryptData hands such an input
    // back unchanged, so nothing is lost either way.
    if (length <= 0 || key.empty())
        return false;
    // Here the answer differs from startsWithScrambleMarker, which says false for such a short
    // input: with the key "abc", the two bytes "hi" count as scrambled.
    if (key.size() >= static_cast<size_t>(length))
        return true;
    return startsWithScrambleMarker(bytes, length, key);
}

bool FileUtils::isEncrypted(const std::string& data, const std::string& key)
{
    return isEncrypted(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), key);
}

std::string FileUtils::decryptData(const unsigned char* bytes, int length, const std::string& key)
{
    // Input without the marker comes back as a plain copy, so callers may pass data that was not
    // scrambled.
    if (!startsWithScrambleMarker(bytes, length, key))
        return length > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))
                          : std::string();
    const unsigned char x = scrambleByteOf(key);
    // The marker is dropped: 8 stored bytes with a 3-byte key leave 5.
    std::string out(static_cast<size_t>(length) - key.size(), '\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(bytes[key.size() + i] ^ x);
    return out;
}

std::string FileUtils::decryptData(const std::string& data, const std::string& key)
{
    return decryptData(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), key);
}

std::string FileUtils::encryptData(const unsigned char* bytes, int length, const std::string& key)
{
    if (length <= 0)
        return std::string();
    std::string in(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // Data already carrying the marker is not scrambled twice, and data no longer than the key
    // stays as it is. In both cases the caller gets its input back, with no sign that nothing was
    // done.
    if (key.empty() || key.size() >= static_cast<size_t>(length) || startsWithScrambleMarker(bytes, length, key))
        return in;
    const unsigned char x = scrambleByteOf(key);
    std::string out;
    out.reserve(key.size() + in.size());
    // With the key "abc", "hello" becomes 01 02 03 followed by 08 05 0c 0c 0f. The key goes first
    // because the readers recognise scrambled data by it.
    for (unsigned char c : key)
        out.push_back(static_cast<char>(c ^ x));
    for (unsigned char c : in)
        out.push_back(static_cast<char>(c ^ x));
    return out;
}

std::string FileUtils::encryptData(const std::string& data, const std::string& key)
{
    return encryptData(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), key);
}

Data FileUtils::getData(const std::string& filename, bool isText)
{
    Data result;
    if (filename.empty())
        return result;
    // The instance is needed only for the lookup and the path conversion; the scrambling itself
    // uses no state.
    FileUtils* fs = getInstance();
    if (!fs)
        return result;
    const std::string fullPath = fs->fullPathForFilename(filename);
    if (fullPath.empty())
        return result;
    // One byte is kept for the text form's terminating 0, within an int.
    RegularFile file = RegularFile::open(fs->getSuitableFOpen(fullPath),
                                         static_cast<uint64_t>(std::min<int64_t>(INT32_MAX - 1, s_wholeFileSizeLimit)));
    if (!file.isOpen()) {
        if (file.refusal() != RegularFile::Refusal::Missing)
            log("FileUtils: %s", file.failureLine(fullPath).c_str());
        return result;
    }
    const size_t size = static_cast<size_t>(file.size());
    // An empty file gives an empty Data in binary mode, but a single 0 byte in text mode.
    const size_t blockSize = size + (isText ? 1 : 0);
    if (blockSize == 0)
        return result;
    auto* block = static_cast<unsigned char*>(std::malloc(blockSize));
    if (!block)
        return result;
    if (!file.readExactly(block, size)) {
        // A short read must not hand out uninitialised bytes.
        log("FileUtils: %s", file.failureLine(fullPath).c_str());
        std::free(block);
        return result;
    }
    if (isText)
        block[size] = 0;

    size_t finalSize = blockSize;
    const std::string key = getEncryptKey();
    // Tested against size, not blockSize, so the added 0 byte is not taken for payload. The limit
    // used at opening keeps size within an int.
    if (!key.empty() && startsWithScrambleMarker(block, static_cast<int>(size), key)) {
        const unsigned char x = scrambleByteOf(key);
        const size_t payload = size - key.size();
        // Decodes in place. The read position stays key.size() bytes ahead of the write position,
        // so going from front to back overwrites no byte that is still to be read.
        for (size_t i = 0; i < payload; ++i)
            block[i] = block[key.size() + i] ^ x;
        finalSize = payload;
        // The content has moved forward, so the earlier 0 no longer follows it and a new one is
        // written. A text file of 8 bytes with a 3-byte key ends with 5 bytes of content and a
        // size of 6.
        if (isText)
            block[finalSize++] = 0;
    }
    // The block goes to result and must not be freed here. After unscrambling, it is larger than
    // the size passed with it.
    result.fastSet(block, static_cast<int64_t>(finalSize));
    return result;
}

} // namespace e2d
