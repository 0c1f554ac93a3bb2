/*
 * Turns a MapSpec into file bytes in a fixed order: header, run count, runs, then the area table.
 * Nothing is validated, so tests can encode impossible sizes and too many cells on purpose.
 */
#pragma once
// Builds ".mapo" bytes from a grid of cell values, run-length coded the way
// the map tools write them, so tests describe maps as small pictures.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mapfx {

// The defaults agree with each other: 500 / 10 and 340 / 10 give cells of 50 by 34 pixels. Tests
// that change one size must adjust the other themselves.
struct MapSpec {
    int16_t version = 5;
    uint16_t pixesWidth = 500;
    uint16_t pixesHeight = 340;
    uint16_t tileWidth = 256;
    uint16_t tileHeight = 256;
    uint16_t logicWidth = 10;
    uint16_t logicHeight = 10;
    std::vector<uint16_t> cells; // row by row; shorter leaves the rest 0
    std::vector<std::pair<uint8_t, uint8_t>> areas;
};

inline void put16(std::string& out, uint16_t v)
{
    // Low byte first: 300 is written as 2C 01.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string encodeMap(const MapSpec& spec)
{
    std::string out;
    put16(out, static_cast<uint16_t>(spec.version));
    // These four bytes shift every later offset, which matters to tests that patch bytes by index.
    if (spec.version == 6)
        put32(out, 0xDEADBEEF);
    put16(out, spec.pixesWidth);
    put16(out, spec.pixesHeight);
    put16(out, spec.tileWidth);
    put16(out, spec.tileHeight);
    put16(out, spec.logicWidth);
    put16(out, spec.logicHeight);
    out.push_back(7);
    std::vector<std::pair<uint16_t, uint8_t>> runs;
    for (uint16_t v : spec.cells) {
        // A run length is stored in one byte, so 300 equal cells become runs of 255 and 45.
        if (!runs.empty() && runs.back().first == v && runs.back().second < 255)
            ++runs.back().second;
        else
            runs.push_back({v, 1});
    }
    // The stored count is twice the number of runs, though each run takes three bytes: 13 runs are
    // written as 26.
    put32(out, static_cast<uint32_t>(runs.size() * 2));
    for (const auto& run : runs) {
        put16(out, run.first);
        out.push_back(static_cast<char>(run.second));
    }
    put16(out, static_cast<uint16_t>(spec.areas.size()));
    for (const auto& area : spec.areas) {
        out.push_back(static_cast<char>(area.first));
        out.push_back(static_cast<char>(area.second));
    }
    return out;
}

// '#' blocked (state 6), '.' walkable, one string per row.
inline MapSpec mapFromPicture(const std::vector<std::string>& rows)
{
    MapSpec spec;
    spec.logicHeight = static_cast<uint16_t>(rows.size());
    // The first row sets the width for all. Rows must be equally long, since a shorter one would
    // pull the cells after it out of place.
    spec.logicWidth = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    spec.pixesWidth = static_cast<uint16_t>(spec.logicWidth * 50);
    spec.pixesHeight = static_cast<uint16_t>(spec.logicHeight * 34);
    for (const std::string& row : rows)
        for (char c : row)
            spec.cells.push_back(c == '#' ? uint16_t(6 << 1) : uint16_t(0));
    return spec;
}

} // namespace mapfx
