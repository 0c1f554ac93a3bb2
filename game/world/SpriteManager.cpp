#include "world/SpriteManager.h"

#include "2d/core/Node.h"
#include "2d/layers/Layer.h"
#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteBase.h"
#include "world/SpriteFollow.h"
#include "world/SpriteMainPlayer.h"
#include "world/SpriteMonster.h"
#include "world/SpriteThing.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>
#include <cstdint>

namespace e2d {

namespace {

SpriteManager* s_spriteManager = nullptr;

// Attribute keys the manager reads besides the base ones.
constexpr int kKeyUntouchable = 71;

// Dynamic cell flags by entity type: players block as players, the common
// monster as a monster, NPCs and the rest as others; items, traps,
// followers and the main player leave their cell free.
int cellFlagOf(int type)
{
    switch (type) {
    case SpriteBase::kOtherPlayer:
        return MapBackgroundLayer::kFlagPlayer;
    case SpriteBase::kMonster:
        return MapBackgroundLayer::kFlagMonster;
    case SpriteBase::kGroundItem:
    case SpriteBase::kTrap:
    case SpriteBase::kFollower:
    case SpriteBase::kMainPlayer:
        return 0;
    default:
        return MapBackgroundLayer::kFlagOther;
    }
}

} // namespace

SpriteManager* SpriteManager::getInstance()
{
    if (!s_spriteManager)
        s_spriteManager = new SpriteManager();
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    if (!store->getWorldSprites())
        store->setWorldSprites(s_spriteManager);
    return s_spriteManager;
}

bool SpriteManager::hasInstance()
{
    return s_spriteManager != nullptr;
}

void SpriteManager::destoryInstance()
{
    delete s_spriteManager;
    s_spriteManager = nullptr;
}

SpriteManager::SpriteManager() = default;

SpriteManager::~SpriteManager()
{
    clean();
    if (ProcMsgMgr::hasInstance() && ProcMsgMgr::getInstance()->getWorldSprites() == this)
        ProcMsgMgr::getInstance()->setWorldSprites(nullptr);
}

SpriteBase* SpriteManager::createSprite(int type, SvrerData* data)
{
    switch (type) {
    case SpriteBase::kGroundItem:
        return new SpriteItem(data);
    case SpriteBase::kTrap:
        return new SpriteTrap(data);
    case SpriteBase::kMonster:
    case SpriteBase::kNpcMonster:
        return new SpriteMonster(data);
    case SpriteBase::kFollower: {
        // A follower with an owner text is somebody else's: drawn, never
        // moved by this client.
        const Value owner = data->NetAttr(SpriteThing::kKeyOwner);
        if (owner.getType() == Value::Type::STRING && owner.asString().empty())
            return new SpriteFollow(data);
        return new SpriteThing(data);
    }
    case SpriteBase::kMainPlayer:
        return new SpriteMainPlayer(data);
    default:
        return new SpriteThing(data);
    }
}

void SpriteManager::addSpriteThing(const std::string& id, SvrerData* data)
{
    if (_byId.count(id) != 0)
        return;
    if (!data) {
        log("SpriteManager: refused entity \"%s\": no data", id.c_str());
        return;
    }
    const int type = data->NetAttr(SpriteBase::kKeyType).asInt();
    if (type == SpriteBase::kMainPlayer && _mainPlayer) {
        log("SpriteManager: refused entity \"%s\": a main player exists", id.c_str());
        return;
    }
    SpriteBase* sprite = createSprite(type, data);
    _byId[id].reset(sprite);
    _order.push_back({id, sprite});
    if (type == SpriteBase::kOtherPlayer && !data->NetAttr(SpriteBase::kKeyHidden).asBool())
        ++_playerCount;
    if (type == SpriteBase::kMainPlayer)
        _mainPlayer = static_cast<SpriteThing*>(sprite);
    if (_layer && type != SpriteBase::kNpc)
        sprite->attach(_layer);
}

void SpriteManager::removeSpriteThing(const std::string& id)
{
    auto found = _byId.find(id);
    if (found == _byId.end())
        return;
    std::unique_ptr<SpriteBase> sprite = std::move(found->second);
    _byId.erase(found);
    if (sprite.get() == _mainPlayer)
        _mainPlayer = nullptr;
    if (sprite->getType() == SpriteBase::kOtherPlayer && sprite->getThingSvrData() &&
        !sprite->NetAttr(SpriteBase::kKeyHidden).asBool())
        --_playerCount;
    sprite->detach();
    auto entry = std::find_if(_order.begin(), _order.end(), [&](const Entry& e) { return e.sprite == sprite.get(); });
    if (_walking > 0) {
        if (entry != _order.end())
            entry->sprite = nullptr;
        _orderHasHoles = true;
        _removed.push_back(std::move(sprite));
        return;
    }
    if (entry != _order.end())
        _order.erase(entry);
}

void SpriteManager::endWalk()
{
    if (--_walking > 0)
        return;
    if (_orderHasHoles) {
        _order.erase(std::remove_if(_order.begin(), _order.end(), [](const Entry& e) { return !e.sprite; }),
                     _order.end());
        _effects.erase(std::remove(_effects.begin(), _effects.end(), nullptr), _effects.end());
        _orderHasHoles = false;
    }
    // Deleting may run scripts that walk again; take the list first.
    std::vector<std::unique_ptr<SpriteBase>> removed = std::move(_removed);
    std::vector<std::unique_ptr<SpriteThingEffect>> removedEffects = std::move(_removedEffects);
}

SpriteThing* SpriteManager::getThingById(const std::string& id)
{
    return dynamic_cast<SpriteThing*>(getThingBaseById(id));
}

SpriteFollow* SpriteManager::getFollowerById(const std::string& id) const
{
    return dynamic_cast<SpriteFollow*>(getThingBaseById(id));
}

SpriteBase* SpriteManager::getThingBaseById(const std::string& id) const
{
    auto found = _byId.find(id);
    return found != _byId.end() ? found->second.get() : nullptr;
}

SvrerData* SpriteManager::getPlayerSvrData()
{
    return _mainPlayer ? _mainPlayer->getThingSvrData() : nullptr;
}

std::unique_ptr<WorldMap> SpriteManager::createMap(const std::string& mapId, const std::string& mapName,
                                                   const std::string& resName)
{
    return MapLayerWorldMap::load(mapId, mapName, resName);
}

void SpriteManager::attach(Layer* layer)
{
    if (!layer)
        return;
    if (_layer && _layer != layer)
        detach();
    _layer = layer;
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i)
        if (SpriteBase* sprite = _order[i].sprite; sprite && !sprite->isAttached())
            sprite->attach(_layer);
    // Effects kept while the world was off screen play on in the new layer.
    for (size_t i = 0; i < _effects.size(); ++i)
        if (SpriteThingEffect* effect = _effects[i].get();
            effect && effect->getSprite() && !effect->getSprite()->getParent())
            effect->attach(_layer);
    endWalk();
}

void SpriteManager::detach()
{
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i)
        if (SpriteBase* sprite = _order[i].sprite)
            sprite->detach();
    endWalk();
    _layer = nullptr;
}

void SpriteManager::clean()
{
    _mainPlayer = nullptr;
    removeAllEffects();
    removeSkills();
    removeAllThings();
}

void SpriteManager::removeAllEffects()
{
    // Skills and traps point at the effects they made; they must not touch
    // them once deleted.
    for (auto& skill : _skills)
        if (skill)
            skill->forgetEffects();
    for (Entry& entry : _order)
        if (auto* trap = dynamic_cast<SpriteTrap*>(entry.sprite))
            trap->forgetEffects();
    if (_walking > 0) {
        for (auto& effect : _effects)
            if (effect)
                _removedEffects.push_back(std::move(effect));
        _orderHasHoles = true;
        return;
    }
    std::vector<std::unique_ptr<SpriteThingEffect>> effects = std::move(_effects);
    _effects.clear();
}

void SpriteManager::removeAllThings()
{
    _mainPlayer = nullptr;
    _playerCount = 0;
    std::unordered_map<std::string, std::unique_ptr<SpriteBase>> byId = std::move(_byId);
    _byId.clear();
    for (Entry& entry : _order) {
        if (entry.sprite)
            entry.sprite->detach();
        entry.sprite = nullptr;
    }
    if (_walking > 0) {
        // The walk in progress skips the emptied entries.
        _orderHasHoles = true;
        for (auto& item : byId)
            _removed.push_back(std::move(item.second));
        return;
    }
    _order.clear();
}

bool SpriteManager::checkThingShow(SpriteBase* sprite, int x, int y)
{
    if (!_mainPlayer || !_mainPlayer->getThingSvrData() || !sprite || !sprite->getThingSvrData() ||
        sprite->NetAttr(SpriteBase::kKeyType).asInt() != SpriteBase::kNpc)
        return false;
    const int px = _mainPlayer->NetAttr(SpriteBase::kKeyCellX).asInt();
    const int py = _mainPlayer->NetAttr(SpriteBase::kKeyCellY).asInt();
    const bool near = static_cast<int64_t>(x) >= int64_t(px) - kNpcShowColumns &&
                      static_cast<int64_t>(x) <= int64_t(px) + kNpcShowColumns &&
                      static_cast<int64_t>(y) >= int64_t(py) - kNpcShowRows &&
                      static_cast<int64_t>(y) <= int64_t(py) + kNpcShowRows;
    if (near) {
        if (!sprite->isAttached()) {
            if (_layer)
                sprite->attach(_layer);
        } else if (!sprite->isInVisual()) {
            sprite->enterVisual();
        }
        return true;
    }
    if (sprite->isAttached() && sprite->isInVisual())
        sprite->leaveVision();
    return false;
}

void SpriteManager::onUpdate(bool withRender)
{
    if (!_layer)
        return;
    if (!withRender) {
        stepSkills();
        return;
    }
    SpriteThing::clearNameShown();
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    WorldMap* worldMap = store->getMap();
    MapBackgroundLayer* map = MapLayerWorldMap::layerOf(worldMap);
    if (map)
        map->resetMapBlockBySprite();

    int players = 0;
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i) {
        SpriteBase* sprite = _order[i].sprite;
        if (!sprite)
            continue;
        const int type = sprite->getType();
        if (type == SpriteBase::kNpc) {
            if (checkThingShow(sprite, sprite->NetAttr(SpriteBase::kKeyCellX).asInt(),
                               sprite->NetAttr(SpriteBase::kKeyCellY).asInt()) &&
                sprite->isAttached() && sprite->isInVisual())
                sprite->onRender();
        } else if (sprite->isAttached()) {
            sprite->onRender();
        }
        // A script run by the sprite may have removed it or changed the map.
        if (_order[i].sprite != sprite)
            continue;
        if (type == SpriteBase::kOtherPlayer && !sprite->NetAttr(SpriteBase::kKeyHidden).asBool())
            ++players;
        if (store->getMap() != worldMap) {
            worldMap = store->getMap();
            map = MapLayerWorldMap::layerOf(worldMap);
        }
        const int flag = cellFlagOf(type);
        if (flag != 0 && map)
            map->setGhostBlock(static_cast<int>(sprite->getLogicX()), static_cast<int>(sprite->getLogicY()), flag);
    }
    _playerCount = players;

    stepSkills();
    for (size_t i = 0; i < _effects.size(); ++i)
        if (SpriteThingEffect* effect = _effects[i].get())
            effect->onRender();
    endWalk();
}

bool SpriteManager::touchable(SpriteBase* sprite, const Vec2& point, int type) const
{
    if (!sprite || !sprite->getThingSvrData())
        return false;
    if (type != 0 && type != sprite->getType())
        return false;
    if (sprite->NetAttr(SpriteBase::kKeyDead).asBool() || sprite->NetAttr(kKeyUntouchable).asBool())
        return false;
    return sprite->handleTouch(point);
}

std::string SpriteManager::isTouchGhost(const Vec2& point, int type)
{
    if (!_layer)
        return std::string();
    std::string id;
    beginWalk();
    for (size_t i = 0; i < _order.size() && id.empty(); ++i)
        if (touchable(_order[i].sprite, point, type))
            id = _order[i].sprite->NetAttr(SpriteBase::kKeyId).asString();
    endWalk();
    return id;
}

ValueVector SpriteManager::checkTouchAnimal(const Vec2& point, int type)
{
    ValueVector ids;
    if (!_layer)
        return ids;
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i)
        if (touchable(_order[i].sprite, point, type))
            ids.push_back(_order[i].sprite->NetAttr(SpriteBase::kKeyId));
    endWalk();
    return ids;
}

void SpriteManager::doSelecteCallBack(const std::string& id)
{
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i) {
        SpriteBase* sprite = _order[i].sprite;
        if (!sprite)
            continue;
        const bool selected = _order[i].id == id;
        sprite->doSelected(selected);
        if (_order[i].sprite != sprite)
            continue;
        if (LuaObjectBridge::isLuaEventListener(kSelectListener)) {
            const std::string& name = LuaObjectBridge::getLuaEventListener(kSelectListener);
            LuaObjectBridge::doLuaByIVSS(name.c_str(), selected ? 1 : 0, sprite, "SpriteBase", "");
        }
    }
    endWalk();
}

void SpriteManager::foreachThings(const std::string& function, int type)
{
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i) {
        SpriteBase* sprite = _order[i].sprite;
        if (!sprite || (type != 0 && sprite->getType() != type))
            continue;
        // The scripts take the pointer as the class it is named with.
        if (sprite->getType() == SpriteBase::kGroundItem)
            LuaObjectBridge::doLuaByIVSS(function.c_str(), type, sprite, "SpriteItem", "");
        else if (auto* thing = dynamic_cast<SpriteThing*>(sprite))
            LuaObjectBridge::doLuaByIVSS(function.c_str(), type, thing, "SpriteThing", "");
        else
            LuaObjectBridge::doLuaByIVSS(function.c_str(), type, sprite, "SpriteBase", "");
    }
    endWalk();
}

void SpriteManager::refreshPlayerName(bool show)
{
    beginWalk();
    for (size_t i = 0; i < _order.size(); ++i)
        if (SpriteBase* sprite = _order[i].sprite;
            sprite && (sprite->getType() == SpriteBase::kOtherPlayer || sprite->getType() == SpriteBase::kMainPlayer))
            sprite->updateName(show);
    endWalk();
}

bool SpriteManager::addEffect(SpriteThingEffect* effect)
{
    if (!effect)
        return false;
    if (!_layer) {
        log("SpriteManager: effect dropped: the world is not on screen");
        delete effect;
        return false;
    }
    effect->attach(_layer);
    _effects.emplace_back(effect);
    return true;
}

void SpriteManager::removeSpriteEffect(SpriteThingEffect* effect)
{
    auto found = std::find_if(_effects.begin(), _effects.end(), [&](const auto& e) { return e.get() == effect; });
    if (!effect || found == _effects.end())
        return;
    if (_walking > 0) {
        _removedEffects.push_back(std::move(*found));
        _orderHasHoles = true;
        return;
    }
    _effects.erase(found);
}

int SpriteManager::findSpriteEffect(SpriteThingEffect* effect) const
{
    int index = 0;
    for (const auto& kept : _effects) {
        if (!kept)
            continue;
        if (kept.get() == effect)
            return index;
        ++index;
    }
    return -1;
}

SpriteTrap* SpriteManager::getSpriteTrapById(const std::string& id) const
{
    return dynamic_cast<SpriteTrap*>(getThingBaseById(id));
}

void SpriteManager::createOneSkill(const std::string& ownerId, int direction, int x, int y, int kind, int effectId,
                                   int delay, int loopTime, int extra1, int extra2)
{
    if (!_layer)
        return;
    if (kind < 0) {
        kind = kind == INT32_MIN ? 0 : -kind;
        if (SpriteSkillEffect* running = findSkill(kind, ownerId, effectId)) {
            running->addOnceCount();
            return;
        }
    }
    std::unique_ptr<SpriteSkillEffect> skill =
        SpriteSkillEffect::create(kind, ownerId, effectId, delay, loopTime, direction, x, y, extra1, extra2);
    if (!skill)
        return;
    skill->setKind(kind);
    _skills.push_back(std::move(skill));
}

SpriteSkillEffect* SpriteManager::findSkill(int kind, const std::string& ownerId, int effectId) const
{
    for (const auto& skill : _skills)
        if (skill && skill->getKind() == kind && skill->getOwnerId() == ownerId && skill->getEffectId() == effectId)
            return skill.get();
    return nullptr;
}

int SpriteManager::haveSkill(int kind, const std::string& ownerId, int effectId) const
{
    SpriteSkillEffect* skill = findSkill(kind, ownerId, effectId);
    return skill ? skill->getLoopCount() : 0;
}

size_t SpriteManager::getSkillCount() const
{
    return static_cast<size_t>(
        std::count_if(_skills.begin(), _skills.end(), [](const auto& s) { return s != nullptr; }));
}

void SpriteManager::stepSkills()
{
    ++_skillWalk;
    // Skills created during the walk are stepped from the next frame on.
    const size_t count = _skills.size();
    for (size_t i = 0; i < count && i < _skills.size(); ++i) {
        SpriteSkillEffect* skill = _skills[i].get();
        if (!skill)
            continue;
        skill->step();
        if (_skills[i].get() == skill && skill->isEnd())
            dropSkill(i);
    }
    endSkillWalk();
}

void SpriteManager::dropSkill(size_t index)
{
    // Only called inside a skill walk: the hole is closed when it ends.
    _removedSkills.push_back(std::move(_skills[index]));
}

void SpriteManager::endSkillWalk()
{
    if (--_skillWalk > 0)
        return;
    _skills.erase(std::remove(_skills.begin(), _skills.end(), nullptr), _skills.end());
    // A deleted skill removes its effects, which may run scripts; take the
    // list first.
    std::vector<std::unique_ptr<SpriteSkillEffect>> removed = std::move(_removedSkills);
    _removedSkills.clear();
}

void SpriteManager::removeSkill(const std::string& ownerId, int effectId)
{
    ++_skillWalk;
    for (size_t i = 0; i < _skills.size(); ++i) {
        SpriteSkillEffect* skill = _skills[i].get();
        if (!skill)
            continue;
        skill->step();
        if (_skills[i].get() == skill && skill->getOwnerId() == ownerId && skill->getEffectId() == effectId) {
            dropSkill(i);
            break;
        }
    }
    endSkillWalk();
}

void SpriteManager::removeSkills()
{
    ++_skillWalk;
    for (size_t i = 0; i < _skills.size(); ++i)
        if (_skills[i])
            dropSkill(i);
    endSkillWalk();
}

} // namespace e2d
