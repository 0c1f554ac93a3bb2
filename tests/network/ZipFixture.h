#pragma once
// ZIP archives for the extraction and updater tests, written with minizip:
// plain files, folder entries, names that try to leave the target folder,
// symbolic links (Unix mode bits in the external attributes) and entries
// whose data no longer match their CRC.

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2dtest {

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;
    bool stored = false; // no compression, so the data can be damaged in place
};

// Writes the archive to path; false when minizip refuses.
inline bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        const unsigned mode = entry.symlink ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        const uLong madeByUnix = (3u << 8) | 20u;
        ok = ok &&
             zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                  -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, 0) == ZIP_OK;
        if (ok && !entry.content.empty())
            ok = zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
        if (ok)
            ok = zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Flips one byte of the first occurrence of marker in the file (a stored
// entry's data), so the entry fails its CRC check.
inline bool damageZip(const std::string& path, const std::string& marker)
{
    std::string bytes = readBytes(path);
    const size_t at = bytes.find(marker);
    if (at == std::string::npos)
        return false;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace e2dtest
