#pragma once
// Seam: the sprite and map side of the world (the sprite manager, its main
// player and the map loader) as the world-state store needs it. The game
// world implements it and installs it with ProcMsgMgr::setWorldSprites; until
// then the store keeps entity data only and every server packet goes to the
// scripts. Main thread only.

#include <memory>
#include <string>

namespace e2d {

class SvrerData;
class WorldMap;
class WorldThing;

class WorldSprites {
public:
    virtual ~WorldSprites() = default;

    // The living-thing sprite registered under id, or null.
    virtual WorldThing* getThingById(const std::string& id) = 0;
    // Creates and registers the sprite of a new entity (nothing when the id
    // is known). data stays owned by the store and outlives the sprite.
    virtual void addSpriteThing(const std::string& id, SvrerData* data) = 0;
    // Detaches and deletes the sprite of id; unknown ids do nothing.
    virtual void removeSpriteThing(const std::string& id) = 0;
    // The main player's sprite and the entity data it was made from, or null.
    virtual WorldThing* getPlayerSprite() = 0;
    virtual SvrerData* getPlayerSvrData() = 0;
    virtual void setPlayerCount(int count) = 0;

    // A loaded map, or null when its file cannot be loaded.
    virtual std::unique_ptr<WorldMap> createMap(const std::string& mapId, const std::string& mapName,
                                                const std::string& resName) = 0;
};

} // namespace e2d
