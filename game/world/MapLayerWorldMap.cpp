/*
 * Adapts the map layer to the interface the world-state store asks its questions through. load
 * builds a layer and wraps it only if its file was accepted, so a map made that way has a parsed
 * grid. Calls are passed straight on, except that float cells are bounded first.
 */
#include "world/MapLayerWorldMap.h"

#include "world/MapBackgroundLayer.h"

#include <cmath>

namespace e2d {

// The pointer must not be null, as the forwarding methods dereference it unchecked.
MapLayerWorldMap::MapLayerWorldMap(std::unique_ptr<MapBackgroundLayer> layer) : _layer(std::move(layer)) {}

// Defined here because the header only declares MapBackgroundLayer, and unique_ptr needs the full
// type to delete it.
MapLayerWorldMap::~MapLayerWorldMap() = default;

std::unique_ptr<WorldMap> MapLayerWorldMap::load(const std::string& mapId, const std::string& mapName,
                                                 const std::string& resName)
{
    auto layer = std::make_unique<MapBackgroundLayer>();
    if (!layer->InitMap(mapId, mapName, resName))
        return nullptr;
    return std::make_unique<MapLayerWorldMap>(std::move(layer));
}

MapBackgroundLayer* MapLayerWorldMap::layerOf(WorldMap* map)
{
    auto* adapter = dynamic_cast<MapLayerWorldMap*>(map);
    return adapter ? adapter->layer() : nullptr;
}

std::string MapLayerWorldMap::getMapID() const
{
    return _layer->getMapID();
}

std::string MapLayerWorldMap::getResName() const
{
    return _layer->getResName();
}

int MapLayerWorldMap::getLogicWidth() const
{
    return _layer->getLogicWidth();
}

int MapLayerWorldMap::getLogicHeight() const
{
    return _layer->getLogicHeight();
}

void MapLayerWorldMap::resetMapBlockBySprite()
{
    _layer->resetMapBlockBySprite();
}

void MapLayerWorldMap::changeMapAndResNotChange(const std::string& mapId, const std::string& mapName)
{
    _layer->changeMapAndResNotChange(mapId, mapName);
}

Vec2 MapLayerWorldMap::pixesPos2LogicPos(float x, float y) const
{
    return _layer->pixesPos2LogicPos(x, y);
}

Vec2 MapLayerWorldMap::logicPos2PixesPos(float x, float y) const
{
    // The store hands cells as floats; out-of-range values are not cells.
    const float cx = std::isfinite(x) ? std::fmax(-2e9f, std::fmin(2e9f, x)) : 0.0f;
    const float cy = std::isfinite(y) ? std::fmax(-2e9f, std::fmin(2e9f, y)) : 0.0f;
    // NaN and infinities have become 0 and the limit of 2e9 fits an int, so the casts are defined.
    // They drop fractions: 10.7 becomes cell 10.
    return _layer->logicPos2PixesPos(static_cast<int>(cx), static_cast<int>(cy));
}

} // namespace e2d
