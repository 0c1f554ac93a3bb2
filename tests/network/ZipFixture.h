#pragma once
// ZIP archives for the extraction and updater tests, written with minizip:
// plain files, folder entries, names that try to leave the target folder,
// symbolic links (Unix mode bits in the external attributes) and entries
// whose data no longer match their CRC.

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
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

// An archive whose directory lists `count` entries ("e00", "e01", ...) that
// all read the one entry's data at the start of the file: stored, or raw
// deflate when `deflated`. The shape of an archive that stands for far more
// than its size.
inline std::string zipWithSharedData(int count, const std::string& content, bool deflated)
{
    std::string data = content;
    if (deflated) {
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY);
        data.assign(deflateBound(&z, static_cast<uLong>(content.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        z.avail_in = static_cast<uInt>(content.size());
        z.next_out = reinterpret_cast<Bytef*>(&data[0]);
        z.avail_out = static_cast<uInt>(data.size());
        deflate(&z, Z_FINISH);
        data.resize(z.total_out);
        deflateEnd(&z);
    }
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    std::string out;
    auto u16 = [&out](unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto common = [&](const std::string& name) {
        u16(20);               // version needed
        u16(0);                // flags
        u16(deflated ? 8 : 0); // method
        u16(0);                // time
        u16(0x21);             // date: 1980-01-01
        u32(crc);
        u32(static_cast<uint32_t>(data.size()));
        u32(static_cast<uint32_t>(content.size()));
        u16(static_cast<unsigned>(name.size()));
        u16(0); // extra field
    };
    auto nameOf = [](int i) {
        char name[8];
        std::snprintf(name, sizeof name, "e%02d", i % 100);
        return std::string(name);
    };
    u32(0x04034b50);
    common(nameOf(0));
    out += nameOf(0);
    out += data;
    const size_t directory = out.size();
    for (int i = 0; i < count; ++i) {
        u32(0x02014b50);
        u16((3u << 8) | 20u); // made by Unix
        common(nameOf(i));
        u16(0); // comment
        u16(0); // disk
        u16(0); // internal attributes
        u32(static_cast<uint32_t>(S_IFREG | 0644) << 16);
        u32(0); // every entry's local header
        out += nameOf(i);
    }
    const size_t directoryEnd = out.size();
    u32(0x06054b50);
    u16(0);
    u16(0);
    u16(static_cast<unsigned>(count));
    u16(static_cast<unsigned>(count));
    u32(static_cast<uint32_t>(directoryEnd - directory));
    u32(static_cast<uint32_t>(directory));
    u16(0);
    return out;
}

} // namespace e2dtest
