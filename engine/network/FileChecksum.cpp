/*
 * Computes a file's MD5 by streaming it through OpenSSL, and compares it with an expected text.
 * Failures come back from md5Hex as an empty string, which matchesMd5 can never mistake for a
 * match.
 */
#include "network/FileChecksum.h"

#include "base/Log.h"
#include "platform/RegularFile.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace e2d {
namespace extension {

namespace {

struct ChecksumFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

struct ChecksumContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::string FileChecksum::md5Hex(const std::string& path)
{
    RegularFile regular = RegularFile::open(path, RegularFile::kNoSizeLimit);
    std::unique_ptr<FILE, ChecksumFileCloser> file(regular.isOpen() ? ::fdopen(regular.fd(), "rb") : nullptr);
    if (!file) {
        log("cannot read '%s' for its checksum: %s", path.c_str(),
            regular.isOpen() ? std::strerror(errno) : regular.why().c_str());
        return std::string();
    }
    // The FILE now owns the descriptor and fclose will close it, so the RegularFile has to let go
    // or it would be closed twice.
    regular.release();
    std::unique_ptr<EVP_MD_CTX, ChecksumContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        log("cannot checksum '%s': no MD5 digest", path.c_str());
        return std::string();
    }
    unsigned char buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        if (n > 0 && EVP_DigestUpdate(context.get(), buffer, n) != 1)
            return std::string();
        if (n < sizeof buffer)
            break;
    }
    // A short read ends the loop both at the end of the file and on an error; only ferror tells
    // them apart, and a partial digest must not be returned.
    if (std::ferror(file.get())) {
        log("cannot read '%s' for its checksum", path.c_str());
        return std::string();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3c gives '3' and then 'c'.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

bool FileChecksum::matchesMd5(const std::string& path, const std::string& expected)
{
    if (expected.size() != 32)
        return false;
    std::string lower;
    for (char c : expected) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
        lower += c;
    }
    // The text is lowered because md5Hex writes lower case. It has 32 digits here, so the empty
    // result of a failed read is unequal.
    return md5Hex(path) == lower;
}

} // namespace extension
} // namespace e2d
