#pragma once
// The map layer as the world-state store sees it (the WorldMap seam): owns
// the layer, forwards the store's questions to it, and lets the world's
// code reach the layer behind the store's current map.

#include "connection/WorldMap.h"

#include <memory>
#include <string>

namespace e2d {

class MapBackgroundLayer;

class MapLayerWorldMap : public WorldMap {
public:
    explicit MapLayerWorldMap(std::unique_ptr<MapBackgroundLayer> layer);
    ~MapLayerWorldMap() override;

    // Loads "map/<resName>.mapo"; null when the file is missing or refused.
    static std::unique_ptr<WorldMap> load(const std::string& mapId, const std::string& mapName,
                                          const std::string& resName);
    // The layer behind a store map made here, else null.
    static MapBackgroundLayer* layerOf(WorldMap* map);

    MapBackgroundLayer* layer() const { return _layer.get(); }

    std::string getMapID() const override;
    std::string getResName() const override;
    int getLogicWidth() const override;
    int getLogicHeight() const override;
    void resetMapBlockBySprite() override;
    void changeMapAndResNotChange(const std::string& mapId, const std::string& mapName) override;
    Vec2 pixesPos2LogicPos(float x, float y) const override;
    Vec2 logicPos2PixesPos(float x, float y) const override;

private:
    std::unique_ptr<MapBackgroundLayer> _layer;
};

} // namespace e2d
