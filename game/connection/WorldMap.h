#pragma once
// Seam: the current map as the world-state store uses it. The game world's
// map layer implements it; the store owns the instance it is given. Main
// thread only.

#include "math/Vec2.h"

#include <string>

namespace e2d {

class WorldMap {
public:
    virtual ~WorldMap() = default;

    virtual std::string getMapID() const = 0;
    virtual std::string getResName() const = 0;
    // Grid size in cells; server positions outside it are refused.
    virtual int getLogicWidth() const = 0;
    virtual int getLogicHeight() const = 0;

    // Same map again: rebuild the blocked cells from the sprites.
    virtual void resetMapBlockBySprite() = 0;
    // Another map drawn from the same resources.
    virtual void changeMapAndResNotChange(const std::string& mapId, const std::string& mapName) = 0;

    virtual Vec2 pixesPos2LogicPos(float x, float y) const = 0;
    virtual Vec2 logicPos2PixesPos(float x, float y) const = 0;
};

} // namespace e2d
