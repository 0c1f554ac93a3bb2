#pragma once
// The registry of the world's sprites by entity id, and the world-state
// store's sprite side (WorldSprites): it creates the sprite class of each
// new server entity, attaches the sprites to the world layer, runs the
// world's per-frame update (rendering, NPCs shown only near the main player,
// the map's dynamic cell flags, the player count, the free frame effects),
// answers touch queries and loads maps for the store.
//
// One instance, from getInstance to destoryInstance; while it lives it is
// the installed sprite side of the store singleton. Sprites are kept in the
// order they were registered; that order decides which sprite a touch query
// finds first. Removing a sprite while the manager walks its sprites (a
// script called from a sprite's frame) detaches it at once and deletes it
// when the walk ends. Main thread only.

#include "base/Value.h"
#include "connection/WorldSprites.h"
#include "math/Vec2.h"
#include "world/SpriteItem.h"
#include "world/SpriteSkillEffect.h"
#include "world/SpriteThing.h"
#include "world/SpriteThingEffect.h"
#include "world/SpriteTrap.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class Layer;
class Node;
class SpriteBase;
class SpriteFollow;
class SpriteThingEffect;
class SvrerData;

class SpriteManager : public WorldSprites {
public:
    // NPCs are shown within this many cells of the main player.
    static constexpr int kNpcShowColumns = 10;
    static constexpr int kNpcShowRows = 8;
    static constexpr int kSelectListener = 15;

    static SpriteManager* getInstance();
    static bool hasInstance();
    static void destoryInstance();

    SpriteManager();
    virtual ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // WorldSprites
    void addSpriteThing(const std::string& id, SvrerData* data) override;
    void removeSpriteThing(const std::string& id) override;
    // The sprite of id when it is a living thing, else null.
    SpriteThing* getThingById(const std::string& id) override;
    SpriteThing* getPlayerSprite() override { return _mainPlayer; }
    SvrerData* getPlayerSvrData() override;
    void setPlayerCount(int count) override { _playerCount = count; }
    // "map/<resName>.mapo" through the file search paths; null when the file
    // is missing, refused or its names would leave the map folders.
    std::unique_ptr<WorldMap> createMap(const std::string& mapId, const std::string& mapName,
                                        const std::string& resName) override;

    SpriteBase* getThingBaseById(const std::string& id) const;
    // The sprite of id when it is this client's follower, else null.
    SpriteFollow* getFollowerById(const std::string& id) const;
    int getPlayerCount() const { return _playerCount; }
    size_t getThingCount() const { return _byId.size(); }
    Node* getLayer() const { return _layer; }

    // Keeps the layer (not retained) and attaches every sprite, NPCs too.
    void attach(Layer* layer);
    void detach();
    void clean();
    void removeAllEffects();
    void removeAllThings();

    virtual void onUpdate(bool withRender);
    // Shows an NPC near the main player, hides it farther away; true when
    // it is near.
    bool checkThingShow(SpriteBase* sprite, int x, int y);

    // The id (key 0) of the first touchable sprite at point, "" when none.
    std::string isTouchGhost(const Vec2& point, int type = 0);
    ValueVector checkTouchAnimal(const Vec2& point, int type = 0);
    void doSelecteCallBack(const std::string& id);
    // Calls the script function for every sprite of type (0: every sprite).
    void foreachThings(const std::string& function, int type = 0);
    void refreshPlayerName(bool show = true);

    // Takes the effect: attached to the layer and kept. Without a layer the
    // effect is deleted at once and false returned.
    bool addEffect(SpriteThingEffect* effect);
    // Deletes the effect when it is one of the kept ones.
    void removeSpriteEffect(SpriteThingEffect* effect);
    int findSpriteEffect(SpriteThingEffect* effect) const;

    // The sprite of id when it is a trap, else null.
    SpriteTrap* getSpriteTrapById(const std::string& id) const;

    // Skill effects. A negative kind adds one pass to the skill of that kind,
    // owner and effect when there is one, else creates it. Nothing without
    // a layer or for a kind no skill class makes.
    void createOneSkill(const std::string& ownerId, int direction, int x, int y, int kind, int effectId, int delay,
                        int loopTime, int extra1 = 0, int extra2 = 0);
    SpriteSkillEffect* findSkill(int kind, const std::string& ownerId, int effectId) const;
    // The passes left of the skill findSkill finds, 0 when none.
    int haveSkill(int kind, const std::string& ownerId, int effectId) const;
    // Steps skills from the front until the first of this owner and effect,
    // which is deleted.
    void removeSkill(const std::string& ownerId, int effectId);
    void removeSkills();
    size_t getSkillCount() const;

private:
    struct Entry {
        std::string id;
        SpriteBase* sprite; // null once removed during a walk
    };

    SpriteBase* createSprite(int type, SvrerData* data);
    bool touchable(SpriteBase* sprite, const Vec2& point, int type) const;
    void beginWalk() { ++_walking; }
    void endWalk();

    int _playerCount = 0;
    SpriteThing* _mainPlayer = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SpriteBase>> _byId;
    std::vector<Entry> _order;
    Node* _layer = nullptr;
    std::vector<std::unique_ptr<SpriteThingEffect>> _effects;
    // Sprites removed while the registry is walked, deleted when it ends.
    std::vector<std::unique_ptr<SpriteBase>> _removed;
    std::vector<std::unique_ptr<SpriteThingEffect>> _removedEffects;
    int _walking = 0;
    bool _orderHasHoles = false;

    void stepSkills();
    void dropSkill(size_t index);
    void endSkillWalk();
    // Skills in creation order; a skill removed while they are walked (a
    // script called from a skill) leaves a hole and is deleted at the end.
    std::vector<std::unique_ptr<SpriteSkillEffect>> _skills;
    std::vector<std::unique_ptr<SpriteSkillEffect>> _removedSkills;
    int _skillWalk = 0;
};

} // namespace e2d
