/*
 * Loads arbitrary bytes through the map and frame configuration readers, then questions whatever
 * was accepted, both inside its tables and one step past their edges. An accepted map of moderate
 * size is also encoded again, reloaded and compared cell by cell. Many lookups discard their
 * answer: they are there so that a memory checker can see a stray read. Each run builds its own
 * reader objects, so no state passes from one input to the next.
 */
#pragma once
// One fuzz input through the map-file reader and the frame configuration
// readers. Whatever a reader accepts must answer every lookup without
// touching memory outside its tables, keep every value within its field,
// agree with itself on its counts and (a map) read back the same when
// written out again. Shared by the libFuzzer targets and
// the corpus replay test.

#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"
#include "world/MapBackgroundLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace worldfuzz {

// Appends the low 16 bits with the low byte first: 0x1234 becomes 34 12. Higher bits are dropped,
// so callers must keep values within 0 to 65535.
inline void put16(std::string& out, int v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The accepted grid written back as a map file: header, cell runs, areas.
inline std::string encodeLoadedMap(const e2d::MapBackgroundLayer& layer)
{
    std::string out;
    put16(out, layer.getVersion());
    // Version 6 has four more header bytes here. They are written as zeros because the layer is
    // not asked for them, and the round trip does not compare them.
    if (layer.getVersion() == 6)
        out.append(4, '\0');
    put16(out, layer.getPixesWidth());
    put16(out, layer.getPixesHeight());
    put16(out, layer.getTileWidth());
    put16(out, layer.getTileHeight());
    put16(out, layer.getLogicWidth());
    put16(out, layer.getLogicHeight());
    out.push_back(0);
    // Runs continue from the end of one row into the next, since cells are taken row by row into
    // one list.
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < layer.getLogicHeight(); ++y)
        for (int x = 0; x < layer.getLogicWidth(); ++x) {
            // The lowest bit holds alpha and the 15 above it the state, so state 5 with alpha is
            // stored as 11. A state above 0x7FFF would not fit in the 16 bits written later.
            const int v = (layer.getLogicState(x, y) << 1) | (layer.checkCellIsAlpha(x, y, false) ? 1 : 0);
            // A run's length is one byte, so it closes at 255: 300 equal cells become runs of 255
            // and 45.
            if (!runs.empty() && runs.back().first == v && runs.back().second < 255)
                ++runs.back().second;
            else
                runs.push_back({v, 1});
        }
    // The stored count is twice the number of runs, low byte first: three runs give 06 00 00 00,
    // although each run takes three bytes.
    const uint32_t n = static_cast<uint32_t>(runs.size() * 2);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (const auto& run : runs) {
        put16(out, run.first);
        out.push_back(static_cast<char>(run.second));
    }
    std::vector<int> areas;
    // Only areas whose flag is off are listed, each as its number and a zero byte. A reader must
    // therefore take unlisted areas as on, or the comparison of all 256 fails.
    for (int area = 0; area < 256; ++area)
        if (!layer.getAreaPk(area))
            areas.push_back(area);
    put16(out, static_cast<int>(areas.size()));
    for (int area : areas) {
        out.push_back(static_cast<char>(area));
        out.push_back(0);
    }
    return out;
}

} // namespace worldfuzz

// "" when the input behaved, else what went wrong.
inline std::string runMapFileInput(const uint8_t* data, size_t size)
{
    e2d::MapBackgroundLayer layer;
    // Refusing the bytes is a valid outcome, but a failed load must not leave a grid behind that
    // later lookups would use.
    if (!layer.loadMapBytes(data, size, "fuzz"))
        return layer.hasGrid() ? "a refused map kept a grid" : "";
    const int w = layer.getLogicWidth();
    const int h = layer.getLogicHeight();
    // Both sides are known to be positive before the product is formed, and the product is taken
    // in size_t so that it cannot overflow int.
    if (w <= 0 || h <= 0 || w > e2d::MapBackgroundLayer::kMaxLogicSide || h > e2d::MapBackgroundLayer::kMaxLogicSide ||
        size_t(w) * size_t(h) > e2d::MapBackgroundLayer::kMaxCells)
        return "accepted a grid out of range";
    if (layer.getTileWidth() <= 0 || layer.getTileHeight() <= 0 || layer.getTileWidth() > 0xFFFF ||
        layer.getTileHeight() > 0xFFFF || layer.getPixesWidth() < 0 || layer.getPixesWidth() > 0xFFFF ||
        layer.getPixesHeight() < 0 || layer.getPixesHeight() > 0xFFFF)
        return "a header field outside its 16 bits";
    // Narrow grids are read in full. From 64 columns on, a row is sampled in steps of w / 16, so
    // 100 columns are read at 0, 6, 12 and so on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += (w < 64 ? 1 : w / 16)) {
            const int state = layer.getLogicState(x, y);
            if (state < 0 || state > 0x7FFF)
                return "cell state " + std::to_string(state) + " outside 15 bits";
        }

    // Written back and read again, the grid, header and areas come out the
    // same (large grids are left to the bounds checks above).
    if (size_t(w) * size_t(h) <= (size_t(1) << 18)) {
        // The limit of 2^18 cells admits a grid of 512 by 512. The bounds checks above must come
        // first, because the encoder relies on states of 15 bits and header fields of 16.
        const std::string again = worldfuzz::encodeLoadedMap(layer);
        e2d::MapBackgroundLayer copy;
        if (!copy.loadMapBytes(reinterpret_cast<const uint8_t*>(again.data()), again.size(), "fuzz copy"))
            return "the map written back was refused";
        if (copy.getLogicWidth() != w || copy.getLogicHeight() != h || copy.getVersion() != layer.getVersion() ||
            copy.getPixesWidth() != layer.getPixesWidth() || copy.getPixesHeight() != layer.getPixesHeight() ||
            copy.getTileWidth() != layer.getTileWidth() || copy.getTileHeight() != layer.getTileHeight())
            return "the header changed on the way back";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (copy.getLogicState(x, y) != layer.getLogicState(x, y) ||
                    copy.checkCellIsAlpha(x, y, false) != layer.checkCellIsAlpha(x, y, false) ||
                    copy.getLogicBlock(x, y) != layer.getLogicBlock(x, y))
                    return "cell " + std::to_string(x) + "," + std::to_string(y) + " changed on the way back";
        for (int area = 0; area < 256; ++area)
            if (copy.getAreaPk(area) != layer.getAreaPk(area))
                return "area " + std::to_string(area) + " changed on the way back";
    }

    // The walk starts one cell before the grid and ends one past it. Border rows are walked in
    // full, wide inner rows in steps of w / 8. It also writes ghost blocks, so it must follow the
    // round trip, which compares the layer as loaded.
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; x += (y < 0 || y == h || x < 0 || x == w - 1 || w < 64) ? 1 : w / 8) {
            layer.getLogicState(x, y);
            layer.checkCellIsAlpha(x, y, true);
            layer.setGhostBlock(x, y, 7);
        }
    // One cell beyond each of the four sides must count as blocked, even after the walk above
    // tried to write ghost blocks there.
    if (!layer.getLogicBlock(-1, 0) || !layer.getLogicBlock(w, 0) || !layer.getLogicBlock(0, -1) ||
        !layer.getLogicBlock(0, h))
        return "outside the grid is walkable";
    // Outside cells answer state 1, and the upper bounds are exclusive: column w is out while the
    // corner w - 1, h - 1 is in.
    if (layer.getLogicState(-1, 0) != 1 || layer.getLogicState(w, h) != 1 || layer.posIsInMap(w, 0) ||
        layer.posIsInMap(0, h) || !layer.posIsInMap(w - 1, h - 1))
        return "the grid's edge is misplaced";
    return "";
}

// The first byte picks the reader: even the frame data, odd the frame index.
inline std::string runFrameConfigInput(const uint8_t* data, size_t size)
{
    // The selector byte is read next, so an empty input has to leave here.
    if (size == 0)
        return "";
    e2d::ConfigManager config;
    if ((data[0] & 1) == 0) {
        // The load result is not looked at; the loop below checks whatever entries can be found
        // under group 1, ids 1 to 63.
        config.loadBizConfigBytes(1, data + 1, size - 1, "fuzz");
        for (int32_t id = 1; id < 64; ++id) {
            const e2d::FrameData* frames = config.getFrameData(1, id);
            if (!frames)
                continue;
            if (frames->BinID() != id)
                return "frame data filed under id " + std::to_string(id) + " names " + std::to_string(frames->BinID());
            // The sum is wider than the byte counts it adds, so it does not wrap at 256. Counts of
            // 2 and 3 must give five frames and two key frames.
            unsigned perKeyFrame = 0;
            for (uint8_t n : frames->framesPerKeyFrame())
                perKeyFrame += n;
            if (frames->FrameCount() != perKeyFrame || frames->KeyFrameCount() != frames->framesPerKeyFrame().size())
                return "frame count disagrees with the key frames";
            // Directions and frames both run from -1 to one past the last, with frames capped at
            // 299 to keep an input with long animations quick.
            for (int d = -1; d <= frames->DirCount(); ++d)
                for (int f = -1; f <= frames->FrameCount() && f < 300; ++f) {
                    const bool inside = d >= 0 && d < frames->DirCount() && f >= 0 && f < frames->FrameCount();
                    for (int field = -1; field <= e2d::FrameData::kFieldCount; ++field) {
                        const int v = frames->GetValue(d, f, field);
                        if (v < INT16_MIN || v > INT16_MAX)
                            return "a frame value outside 16 bits";
                        // Any index out of range must answer 0, and a valid frame with a field of
                        // -1 or kFieldCount counts as out of range too.
                        if ((!inside || field < 0 || field == e2d::FrameData::kFieldCount) && v != 0)
                            return "a lookup outside the table answered " + std::to_string(v);
                    }
                    if (!inside)
                        continue;
                    const e2d::ValueVector row = config.getConfigData(1, id, d, f);
                    // The length is checked before the entries are indexed below, where the fields
                    // come first and entries 7 and 8 repeat the direction and frame counts.
                    if (row.size() != size_t(e2d::FrameData::kFieldCount) + 3)
                        return "config data of " + std::to_string(row.size()) + " values";
                    for (int field = 0; field < e2d::FrameData::kFieldCount; ++field)
                        if (row[size_t(field)].asInt() != frames->GetValue(d, f, field))
                            return "config data disagrees with the frame table";
                    if (row[7].asInt() != frames->DirCount() || row[8].asInt() != frames->FrameCount())
                        return "config data counts disagree with the frame table";
                }
            // Every frame of a key frame carries the key frame's values.
            for (int d = 0; d < frames->DirCount(); ++d) {
                // Index of the key frame's first frame. With counts 2 and 3, frame 1 is compared
                // with 0, then frames 3 and 4 with 2; a count of 0 or 1 compares nothing.
                int first = 0;
                for (uint8_t n : frames->framesPerKeyFrame()) {
                    for (int f = first + 1; f < first + n && f < 300; ++f)
                        for (int field = 0; field < e2d::FrameData::kFieldCount; ++field)
                            if (frames->GetValue(d, f, field) != frames->GetValue(d, first, field))
                                return "a key frame expanded to differing frames";
                    first += n;
                }
            }
            // DirCount() itself is the first invalid direction, and it must give an empty row.
            if (!config.getConfigData(1, id, frames->DirCount(), 0).empty())
                return "config data for a direction past the last";
        }
    } else {
        config.loadActionConfigBytes(data + 1, size - 1, "fuzz");
        for (int32_t id = 0; id < 256; ++id) {
            const e2d::FrameIndex* index = config.getFrameIndex(id);
            if (!index)
                continue;
            // Rows and columns run one past both ends. The third index is sampled at -1, 36, 73
            // and on to 221, so only its negative value is out of range.
            for (int row = -1; row <= e2d::FrameIndex::kRows; ++row)
                for (int column = -1; column <= e2d::FrameIndex::kColumns; ++column)
                    for (int p = -1; p <= 256; p += 37) {
                        const int v = index->GetValue(row, column, p);
                        if (v < 0 || v > 255)
                            return "a frame index byte outside 0..255";
                        const bool inside = row >= 0 && row < e2d::FrameIndex::kRows && column >= 0 &&
                                            column < e2d::FrameIndex::kColumns && p >= 0;
                        // Here the answer for a miss is 255, unlike the 0 of the frame data. A
                        // valid entry may also hold 255, so only misses are held to it.
                        if (!inside && v != 255)
                            return "a lookup outside the table answered " + std::to_string(v);
                    }
            // The sampled walk skips index 0, so the first row past the table is asked for it
            // here.
            if (index->GetValue(e2d::FrameIndex::kRows, 0, 0) != 255)
                return "a row past the table answered";
        }
    }
    return "";
}
