#pragma once
// One fuzz input through the TMX reader: the bytes are read as a map text,
// and whatever it accepts must keep its bounds: tile arrays of exactly
// width x height cells within the cap, none keeping the hexagonal rotation
// bit, tile sets with usable sizes, tile rectangles computable for every
// cell. Shared by the libFuzzer target and the corpus replay test.

#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runTmxMapInput(const uint8_t* data, size_t size)
{
    std::string problem;
    auto* info = new e2d::TMXMapInfo();
    if (info->initWithXML(std::string(reinterpret_cast<const char*>(data), size), "")) {
        for (e2d::TMXTilesetInfo* tileset : info->getTilesets()) {
            if (!(tileset->_tileSize.width > 0.0f) || !(tileset->_tileSize.height > 0.0f) || tileset->_spacing < 0 ||
                tileset->_margin < 0)
                problem = "accepted a tile set without a usable tile size";
            tileset->_imageSize = e2d::Size(256, 256);
        }
        for (e2d::TMXLayerInfo* layer : info->getLayers()) {
            const size_t cells = layer->getTileCount();
            if (cells == 0 || cells > e2d::TMXMapInfo::kMaxLayerTiles)
                problem = "accepted a layer size outside the bounds";
            if (!layer->_tiles)
                continue;
            e2d::TMXTilesetInfo* tileset = e2d::tmxTilesetForLayer(layer, info);
            for (size_t i = 0; i < cells && tileset; ++i) {
                const e2d::Rect r = tileset->getRectForGID(layer->_tiles[i]);
                if (r.size.width != tileset->_tileSize.width)
                    problem = "a tile rectangle lost its size";
                if (layer->_tiles[i] & e2d::kTMXTileRotatedHexagonal120Flag)
                    problem = "a tile kept the hexagonal rotation bit";
            }
        }
        for (e2d::TMXObjectGroup* group : info->getObjectGroups())
            for (const e2d::Value& object : group->getObjects())
                if (object.getType() != e2d::Value::Type::MAP)
                    problem = "an object is not a dictionary";
    }
    info->release();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
