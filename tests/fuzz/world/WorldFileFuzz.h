#pragma once
// One fuzz input through the map-file reader and the frame configuration
// readers. Whatever a reader accepts must answer every lookup without
// touching memory outside its tables. Shared by the libFuzzer targets and
// the corpus replay test.

#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"
#include "world/MapBackgroundLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runMapFileInput(const uint8_t* data, size_t size)
{
    e2d::MapBackgroundLayer layer;
    if (!layer.loadMapBytes(data, size, "fuzz"))
        return layer.hasGrid() ? "a refused map kept a grid" : "";
    const int w = layer.getLogicWidth();
    const int h = layer.getLogicHeight();
    if (w <= 0 || h <= 0 || w > e2d::MapBackgroundLayer::kMaxLogicSide || h > e2d::MapBackgroundLayer::kMaxLogicSide)
        return "accepted a grid out of range";
    long walkable = 0;
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; x += (y < 0 || y == h || x < 0 || x == w - 1 || w < 64) ? 1 : w / 8) {
            walkable += layer.getLogicBlock(x, y) ? 0 : 1;
            layer.getLogicState(x, y);
            layer.checkCellIsAlpha(x, y, true);
            layer.setGhostBlock(x, y, 7);
        }
    if (!layer.getLogicBlock(-1, 0) || !layer.getLogicBlock(w, 0)) {
        return "outside the grid is walkable";
    }
    (void)walkable;
    return "";
}

// The first byte picks the reader: even the frame data, odd the frame index.
inline std::string runFrameConfigInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return "";
    e2d::ConfigManager config;
    if ((data[0] & 1) == 0) {
        config.loadBizConfigBytes(1, data + 1, size - 1, "fuzz");
        for (int32_t id = 1; id < 64; ++id) {
            const e2d::FrameData* frames = config.getFrameData(1, id);
            if (!frames)
                continue;
            for (int d = -1; d <= frames->DirCount(); ++d)
                for (int f = -1; f <= frames->FrameCount() && f < 300; ++f)
                    for (int field = -1; field <= e2d::FrameData::kFieldCount; ++field)
                        frames->GetValue(d, f, field);
            if (!config.getConfigData(1, id, frames->DirCount(), 0).empty())
                return "config data for a direction past the last";
        }
    } else {
        config.loadActionConfigBytes(data + 1, size - 1, "fuzz");
        for (int32_t id = 0; id < 256; ++id) {
            const e2d::FrameIndex* index = config.getFrameIndex(id);
            if (!index)
                continue;
            for (int row = -1; row <= e2d::FrameIndex::kRows; ++row)
                for (int column = -1; column <= e2d::FrameIndex::kColumns; ++column)
                    for (int p = -1; p <= 256; p += 37)
                        index->GetValue(row, column, p);
            if (index->GetValue(e2d::FrameIndex::kRows, 0, 0) != 255)
                return "a row past the table answered";
        }
    }
    return "";
}
