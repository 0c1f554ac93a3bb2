#pragma once
// What the two map nodes (TMXTiledMap with its batch layers,
// experimental::TMXTiledMap with its fast layers) do alike: one layer node
// per visible layer that has tiles, numbered among the visible layers, drawn
// from one tile set, and the look-ups by name and tile number. Used by their
// sources only.

#include "2d/core/Node.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/Value.h"
#include "base/Vector.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace e2d {
namespace tmxmap {

// Autoreleases the fresh map node once it has read the TMX file; null (the
// node deleted) when it cannot.
template <class MapNode> MapNode* initFromFile(MapNode* made, const std::string& tmxFile)
{
    return initAutoreleased(made, [&](MapNode* map) { return map->initWithTMXFile(tmxFile); });
}

// The same from TMX text whose relative paths start at resourcePath.
template <class MapNode>
MapNode* initFromXML(MapNode* made, const std::string& tmxString, const std::string& resourcePath)
{
    return initAutoreleased(made, [&](MapNode* map) { return map->initWithXML(tmxString, resourcePath); });
}

// A layer draws from one tile set: one line names how many of its cells
// name tiles of other sets (below the set's first tile number), which are
// not drawn.
inline void logCellsOfOtherTilesets(const TMXLayerInfo* layerInfo, const TMXTilesetInfo* tileset)
{
    std::size_t others = 0;
    const std::size_t cells = layerInfo->getTileCount();
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t number = layerInfo->_tiles[i] & kTMXFlippedMask;
        others += number != 0 && number < tileset->_firstGid;
    }
    if (others > 0)
        log("TMX: layer \"%s\": %zu cells name tiles of other tile sets than \"%s\" (tile numbers below %u); a "
            "layer draws from one tile set, so they are not drawn",
            layerInfo->_name.c_str(), others, tileset->_name.c_str(), tileset->_firstGid);
}

// The layer node for a layer, null when it has no tiles or cannot be shown;
// the node owns the layer's tiles from then on.
template <class Layer> Layer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    TMXTilesetInfo* tileset = tmxTilesetForLayer(layerInfo, mapInfo);
    if (!tileset)
        return nullptr;
    Layer* layer = Layer::create(tileset, layerInfo, mapInfo);
    if (!layer)
        return nullptr;
    logCellsOfOtherTilesets(layerInfo, tileset);
    layerInfo->_ownTiles = false;
    layer->setupTiles();
    return layer;
}

// Adds a layer node for every visible layer that admit(layer info) lets
// through and that can be shown, local z and tag = its number among the
// visible layers; the map's content size grows to hold them. Returns the
// number of visible layers.
template <class Layer, class Admit> int buildLayers(Node* map, TMXMapInfo* mapInfo, Admit admit)
{
    int index = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->_visible)
            continue;
        Layer* child = admit(layerInfo) ? parseLayer<Layer>(layerInfo, mapInfo) : nullptr;
        if (child) {
            map->addChild(child, index, index);
            const Size& childSize = child->getContentSize();
            const Size& size = map->getContentSize();
            map->setContentSize(Size(std::max(size.width, childSize.width), std::max(size.height, childSize.height)));
        }
        ++index;
    }
    return index;
}

template <class Layer> Layer* layerNamed(const Vector<Node*>& children, const std::string& layerName)
{
    for (Node* child : children) {
        auto* layer = dynamic_cast<Layer*>(child);
        if (layer && layer->getLayerName() == layerName)
            return layer;
    }
    return nullptr;
}

inline TMXObjectGroup* objectGroupNamed(const Vector<TMXObjectGroup*>& groups, const std::string& groupName)
{
    for (TMXObjectGroup* group : groups)
        if (group && group->getGroupName() == groupName)
            return group;
    return nullptr;
}

// A layer's "cc_vertexz" property: a number is its fixed vertex z; with
// "automatic" the rows give the vertex z, automatic is set and the result is
// true, alphaValue then holding "cc_alpha_func" (0 without one). Without the
// property nothing changes.
inline bool readVertexZProperty(const ValueMap& properties, bool& automatic, int& fixedZ, float& alphaValue)
{
    auto vertexZ = properties.find("cc_vertexz");
    if (vertexZ == properties.end())
        return false;
    const std::string value = vertexZ->second.asString();
    if (value != "automatic") {
        fixedZ = std::atoi(value.c_str());
        return false;
    }
    automatic = true;
    auto alpha = properties.find("cc_alpha_func");
    alphaValue = alpha != properties.end() ? alpha->second.asFloat() : 0.0f;
    return true;
}

template <class Map, class Key> Value valueAt(const Map& values, const Key& key)
{
    auto found = values.find(key);
    return found != values.end() ? found->second : Value();
}

} // namespace tmxmap
} // namespace e2d
