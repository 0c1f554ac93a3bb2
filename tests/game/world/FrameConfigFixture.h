#pragma once
// Builds frame-data and frame-index file bytes for tests and the fuzz corpus.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace framefx {

struct Entry {
    std::string name;
    int32_t height = 0;
    uint8_t dirCount = 0;
    std::vector<uint8_t> perKeyFrame;
    // dirCount x perKeyFrame.size() records of seven values
    std::vector<std::array<int16_t, 7>> records;
};

inline void putLE(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string encodeFrameData(const std::vector<Entry>& entries, uint8_t version = 1)
{
    std::string out;
    putLE(out, version, 1);
    putLE(out, 0xAA, 1);
    putLE(out, static_cast<uint32_t>(entries.size()), 4);
    for (const Entry& e : entries) {
        putLE(out, static_cast<uint32_t>(e.name.size()), 1);
        out += e.name;
        if (std::atoi(e.name.c_str()) < 1)
            continue;
        putLE(out, 0xBB, 1);
        putLE(out, static_cast<uint32_t>(e.height), 4);
        putLE(out, e.dirCount, 1);
        putLE(out, 0xCC, 1);
        putLE(out, static_cast<uint32_t>(e.perKeyFrame.size()), 1);
        for (uint8_t n : e.perKeyFrame)
            putLE(out, n, 1);
        for (const auto& r : e.records)
            for (int16_t v : r)
                putLE(out, static_cast<uint16_t>(v), 2);
    }
    return out;
}

struct IndexRecord {
    uint8_t id, row, column;
    std::vector<uint8_t> bytes;
};

inline std::string encodeFrameIndex(const std::vector<IndexRecord>& records, uint8_t version = 1)
{
    std::string out;
    putLE(out, version, 1);
    putLE(out, static_cast<uint32_t>(records.size()), 2);
    for (const IndexRecord& r : records) {
        putLE(out, r.id, 1);
        putLE(out, r.row, 1);
        putLE(out, r.column, 1);
        putLE(out, static_cast<uint32_t>(r.bytes.size()), 1);
        for (uint8_t b : r.bytes)
            putLE(out, b, 1);
    }
    return out;
}

} // namespace framefx
