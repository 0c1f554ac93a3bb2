/*
 * Draws one thing of the world, such as a player, monster, hero or NPC, from its server record.
 * attach builds a root node that carries the position and a body node under it that holds the part
 * images, then reads the record; detach takes all of it down, and the notify methods do nothing in
 * between. On a change of model the part sprites are made or dropped first, and updateModel then
 * picks frames and textures for them, loading or downloading what is absent. Most node pointers
 * are borrowed from the tree; the root, the companions and the named effects carry a reference of
 * their own.
 */
#include "world/SpriteThing.h"

#include "2d/core/Director.h"
#include "2d/draw/ProgressTimer.h"
#include "2d/draw/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/Scheduler.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Text.h"
#include "world/ActionData.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/LoadEvent.h"
#include "world/MapAnimations.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapDownloads.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThingEffect.h"

#include <random>

namespace e2d {

namespace {

MsgClock* s_thingClock = nullptr;

// Indexed by part number, so the order must follow the part constants. Folder, image id and ".png"
// make the path: cloth model 101 in action 2 gives cloth/10102.png.
const char* const kPartFolders[SpriteThing::kPartCount] = {"cloth/", "weapon/", "wing/", "hat/", "shield/"};
const char* const kLoadingImage = "other/cloth_loading.png";
const char* const kShadowImage = "other/shadow.png";
const char* const kRefreshName = "refresh_name";
const char* const kRefreshBlood = "refresh_blood";
const char* const kDelayToDie = "delay_to_die";

// A script global read as an integer; absent or not a number reads 0.
int globalInt(const char* name)
{
    const Value v = LuaObjectBridge::getGlobalValue(name);
    // The type decides, not the content: a string holding "25" reads 0 as well.
    switch (v.getType()) {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::UNSIGNED:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        return v.asInt();
    default:
        return 0;
    }
}

WorldMap* currentMap()
{
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    return store ? store->getMap() : nullptr;
}

// Prefers the record kept with the world's sprites and falls back to the store's main player; null
// when there is neither.
SvrerData* mainPlayerData()
{
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    if (!store)
        return nullptr;
    if (WorldSprites* sprites = store->getWorldSprites())
        if (SvrerData* data = sprites->getPlayerSvrData())
            return data;
    return store->getMainPlayer();
}

// The root, body and name nodes: empty sprites that only hold children.
// While they have no image of their own they draw nothing, so the part
// images under them are drawn in batches instead of between white quads.
class HolderSprite : public Sprite {
public:
    static Sprite* create()
    {
        auto* sprite = new HolderSprite();
        // Before autorelease the sprite belongs to nobody else, so a failed init deletes it
        // directly. Afterwards the caller must add or retain it to keep it.
        if (!sprite->init()) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        if (_contentSize.width > 0 && _contentSize.height > 0)
            Sprite::draw(renderer, transform, flags);
    }
};

// Gives 0 to 19. The seed is fixed, so each run of the program draws the same sequence.
int randomSpread()
{
    static std::minstd_rand engine(20u);
    return static_cast<int>(engine() % 20u);
}

} // namespace

// One clock serves all things and is not owned here, so it must stay alive while set; null goes
// back to the system clock.
void SpriteThing::setClock(MsgClock* clock)
{
    s_thingClock = clock;
}

double SpriteThing::now()
{
    return (s_thingClock ? *s_thingClock : MsgClock::system()).nowMs();
}

// The script globals are read once, here; a later change to them does not reach things that
// already exist. The type set by the base constructor picks which names are read.
SpriteThing::SpriteThing(SvrerData* data) : SpriteBase(data)
{
    _pAttr[kPType] = _type;
    _renderTick = globalInt("G_RENDER_TICK");
    // An absent global reads 0, so this default covers a missing value as well as a senseless one.
    if (_renderTick <= 0)
        _renderTick = 25;
    _dieRenderTick = globalInt("G_DIE_RENDER_TICK");
    if (_dieRenderTick <= 0)
        _dieRenderTick = 25;

    // These names hold for each type the switch does not change; a monster, for one, keeps this
    // move base and replaces only the name size and scale.
    const char* moveBase = "G_MONSTER_MOVE_BASE";
    const char* nameSize = "G_OTHER_NAME_SIZE";
    const char* scale = nullptr;
    switch (_type) {
    case kOtherPlayer:
    case kMainPlayer:
        moveBase = _type == kMainPlayer ? "G_SELF_MOVE_BASE" : "G_OTHER_MOVE_BASE";
        nameSize = "G_PLAYER_NAME_SIZE";
        scale = "G_AVATAR_PLAYER_SCALE";
        break;
    case kHero:
    case kFollower:
        moveBase = _type == kHero ? "G_HERO_MOVE_BASE" : "G_FOLLOWER_MOVE_BASE";
        nameSize = "G_HERO_NAME_SIZE";
        scale = "G_AVATAR_HERO_SCALE";
        break;
    case kMonster:
        nameSize = "G_MONSTER_NAME_SIZE";
        scale = "G_AVATAR_MON_SCALE";
        break;
    case kNpc:
        nameSize = "G_NPC_NAME_SIZE";
        scale = "G_AVATAR_NPC_SCALE";
        break;
    default:
        break;
    }
    _moveBase = globalInt(moveBase);
    _nameSize = globalInt(nameSize);
    if (_nameSize <= 0)
        _nameSize = 14;
    // The global counts in ten-thousandths: 12000 gives a scale of 1.2.
    if (scale)
        _avatarScale = static_cast<float>(globalInt(scale)) / 10000.0f;
}

SpriteThing::~SpriteThing()
{
    // Nodes, actions and timers call back into this object: take them down
    // even when the owner deleted it while attached.
    detach();
    // A thing may be destroyed after the director is gone, and asking first avoids reaching for it
    // then.
    Scheduler* scheduler = Director::hasInstance() ? Director::getInstance()->getScheduler() : nullptr;
    if (scheduler) {
        scheduler->unschedule(kRefreshBlood, this);
        scheduler->unschedule(kDelayToDie, this);
    }
    for (ActionData* record : _actionQueue)
        ActionData::recycle(record);
    _actionQueue.clear();
    for (auto& pending : _pendingLoads) {
        // The load's callback holds a pointer to this object, so it is disarmed before the
        // reference is dropped; a load that finishes later must not run on freed memory.
        pending.second->setArmed(false);
        pending.second->release();
    }
    _pendingLoads.clear();
    // detach leaves these references in place, so for a thing that is taken down they end here.
    for (Texture2D*& texture : _clothTextures) {
        if (texture)
            texture->release();
        texture = nullptr;
    }
    for (auto& effect : _effects)
        effect.second->release();
    _effects.clear();
    delete _mountEffect;
    _mountEffect = nullptr;
}

std::string SpriteThing::entityId() const
{
    return _svrData ? NetAttr(kKeyId).asString() : std::string();
}

// An empty name means no script listens for this event; callers test for that before they call
// into the script.
std::string SpriteThing::listenerName(int id)
{
    return LuaObjectBridge::isLuaEventListener(id) ? LuaObjectBridge::getLuaEventListener(id) : std::string();
}

bool SpriteThing::rootShown() const
{
    return _attached && _rootSprite && _rootSprite->isVisible();
}

Node* SpriteThing::getSprite() const
{
    return _rootSprite;
}

uint32_t SpriteThing::getLogicX() const
{
    return static_cast<uint32_t>(_pAttr[kPLogicX]);
}

uint32_t SpriteThing::getLogicY() const
{
    return static_cast<uint32_t>(_pAttr[kPLogicY]);
}

// An index outside the table reads 0, and the two setters below ignore it, so a bad index never
// reaches the array.
int SpriteThing::PAttr(int index)
{
    return index >= 0 && index < kPAttrCount ? _pAttr[static_cast<size_t>(index)] : 0;
}

void SpriteThing::setPAttr(int index, int value)
{
    if (index >= 0 && index < kPAttrCount)
        _pAttr[static_cast<size_t>(index)] = value;
}

void SpriteThing::addPAttr(int index, int delta)
{
    if (index >= 0 && index < kPAttrCount)
        _pAttr[static_cast<size_t>(index)] += delta;
}

void SpriteThing::setCellState(int) {}

// The base keeps no path; SpriteMonster overrides this and doWalk to store and walk one.
void SpriteThing::addWalkPath(int, int) {}

void SpriteThing::doWalk() {}

FrameData* SpriteThing::getDressFrame(int part) const
{
    return part >= 0 && part < kPartCount ? _dressFrames[static_cast<size_t>(part)] : nullptr;
}

Texture2D* SpriteThing::getClothTexture(int part) const
{
    return part >= 0 && part < kPartCount ? _clothTextures[static_cast<size_t>(part)] : nullptr;
}

SpriteEffectShader* SpriteThing::getclothSprite(int part) const
{
    return part >= 0 && part < kPartCount ? _clothSprites[static_cast<size_t>(part)] : nullptr;
}

// Tries three sources in turn: 80 while no cloth frames are chosen, then the sheet's own height if
// it is not 0, then a value from the frame table.
int SpriteThing::getModelHeight() const
{
    FrameData* cloth = _dressFrames[kPartCloth];
    if (!cloth)
        return 80;
    if (cloth->getHight() != 0)
        return cloth->getHight();
    return cloth->GetValue(4, 0, 3);
}

// Does nothing when already attached or when the layer or the record is null. The order inside
// matters: nodes first, then attributes, then the position and the notify calls that use both.
void SpriteThing::attach(Node* layer)
{
    if (_attached || !layer || !_svrData)
        return;
    // Set before the rest because setLogicPos and the notify methods called below return at once
    // while this is false.
    _attached = true;
    _inVisual = true;

    _rootSprite = HolderSprite::create();
    _rootSprite->retain(); // outlives a layer torn down before the detach
    layer->addChild(_rootSprite);
    if (_type == kMainPlayer)
        _rootSprite->setLocalZOrder(10000);
    _bodySprite = HolderSprite::create();
    _rootSprite->addChild(_bodySprite);

    const std::string id = entityId();
    const std::string bodyListener = listenerName(kListenerBody);
    // The script gets the body node while it is still empty and unplaced; parts, scale and
    // position follow later in this method.
    if (!bodyListener.empty())
        LuaObjectBridge::doLuaBySOS(bodyListener.c_str(), id.c_str(), _bodySprite, "cc.Sprite");

    _pAttr[kPSettledX] = _pAttr[kPLogicX] = NetAttr(kKeyCellX).asInt();
    _pAttr[kPSettledY] = _pAttr[kPLogicY] = NetAttr(kKeyCellY).asInt();
    _pAttr[kPDirection] = NetAttr(kKeyDirection).asInt();

    const bool dead = NetAttr(kKeyDead).asBool();
    if (dead && _type != kNpc && _type != kNpcMonster)
        _pAttr[kPDeathShown] = 1;

    if (!_loadingSprite)
        _loadingSprite = Sprite::create(kLoadingImage);
    if (_loadingSprite) {
        // Marked as shown from the start, so showLoadingPlaceholder returns early during the first
        // updateModel and the picture keeps the position given here.
        _loadingShown = true;
        _loadingSprite->setPosition(Vec2(25, 0));
        _bodySprite->addChild(_loadingSprite, -10);
    }
    if (!_nameSprite) {
        _nameSprite = HolderSprite::create();
        _rootSprite->addChild(_nameSprite, 10);
    }
    // The cloth sprite is made for every thing, even without a cloth model; the other four parts
    // come and go in notifyModelChange.
    if (!_clothSprites[kPartCloth]) {
        _clothSprites[kPartCloth] = SpriteEffectShader::create();
        _bodySprite->addChild(_clothSprites[kPartCloth]);
    }
    // A monster that is already dead when it comes into view stays unseen. The hidden root also
    // makes updateModel return early, so no part images are loaded for it.
    if ((_type == kMonster || _type == kNpcMonster) && dead)
        _rootSprite->setVisible(false);

    // Owned by the main player: the owner id is the main player's id, or,
    // for a follower, a stored empty owner. An absent owner (read as false)
    // owns nothing.
    _mine = false;
    const Value owner = NetAttr(kKeyOwner);
    SvrerData* player = mainPlayerData();
    if (player && owner.getType() != Value::Type::BOOLEAN)
        _mine = owner.asString() == player->NetAttr(kKeyId).asString();
    if (_type == kFollower && owner.getType() == Value::Type::STRING && owner.asString().empty())
        _mine = true;

    if (_type == kHero) {
        _heroMine = _mine;
        _frameIndex = ConfigManager::getInstance()->getFrameIndex(3);
    } else if (_type == kMainPlayer || _type == kOtherPlayer) {
        _heroMine = false;
        _frameIndex = ConfigManager::getInstance()->getFrameIndex(0);
    } else {
        _heroMine = false;
    }

    setLogicPos(NetAttr(kKeyCellX).asInt(), NetAttr(kKeyCellY).asInt());
    if (NetAttr(kKeyHidden).asBool())
        setShowOrHide(false);

    const float s = _avatarScale;
    _bodySprite->setScale(s);
    // Moves the scaled body by half of what it gains on a 50 by 34 cell, so it grows evenly to
    // both sides. A scale of 1.2 gives (-5, 3.4), and a scale of 1 gives (0, 0).
    _bodySprite->setPosition(Vec2((1 - s) * 50 * 0.5f, (s - 1) * 34 * 0.5f));

    // The mount comes last: the parts are first chosen as on foot, and handleNotifyMount runs
    // updateModel again once the mount exists.
    notifyModelChange();
    notifyMagicWeaponChange();
    notifyWingEffectChange();
    handleNotifyMount();

    // Between 0 and 0.19 seconds, so things attached in the same frame do not all run their
    // deferred setup together. The timer belongs to the root node and ends with that node's
    // cleanup in detach.
    const float delay = static_cast<float>(randomSpread()) / 100.0f;
    _rootSprite->scheduleOnce([this](float) { onDeferredSetup(); }, delay, kRefreshName);
}

// A second call does nothing. Everything that hangs on the tree but is held separately goes first,
// the root follows, and the borrowed pointers are cleared last.
void SpriteThing::detach()
{
    if (!_attached)
        return;
    if (Director::hasInstance()) {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        scheduler->unschedule(kRefreshName, this);
        scheduler->unschedule(kRefreshBlood, this);
        scheduler->unschedule(kDelayToDie, this);
    }
    // Drops only the reference startEffect took; the sprites themselves go with the nodes they
    // hang on.
    for (auto& effect : _effects)
        effect.second->release();
    _effects.clear();
    delete _mountEffect;
    _mountEffect = nullptr;
    _mountId = 0;
    // This holder is a child of the root's parent, not of the root, so it would stay on the map if
    // only the root were removed.
    removeCompanion(_magicWeaponSprite);
    removeCompanion(_wingEffectSprite);

    if (_rootSprite) {
        _rootSprite->removeFromParentAndCleanup(true);
        // Pairs with the retain in attach. From here on the pointers into the tree must count as
        // dangling, which is why each of them is cleared below.
        _rootSprite->release();
    }
    _rootSprite = nullptr;
    _bodySprite = nullptr;
    // Without this the next attach would find the old frames, take the parts for unchanged in
    // updateModel and leave the new sprites without a texture.
    _dressFrames.fill(nullptr);
    _clothSprites.fill(nullptr);

    _bloodBg = nullptr;
    _bloodBar = nullptr;
    _bloodTrail = nullptr;
    _nameSprite = nullptr;
    _loadingSprite = nullptr;
    _nameLabel = nullptr;
    _otherLabel = nullptr;
    _hpLabel = nullptr;
    _loadingShown = false;

    // A load can finish after the sprites are gone, so each one is disarmed before its reference
    // is dropped.
    for (auto& pending : _pendingLoads) {
        pending.second->setArmed(false);
        pending.second->release();
    }
    _pendingLoads.clear();
    _attached = false;
    _inVisual = false;
}

// Takes the pointer by reference and leaves it null, so calling it again, or with no companion,
// does nothing. The release pairs with the retain in startCompanion.
void SpriteThing::removeCompanion(Sprite*& holder)
{
    if (!holder)
        return;
    holder->removeAllChildren();
    holder->stopAllActions();
    holder->removeFromParent();
    holder->release();
    holder = nullptr;
}

// Moves only the picture and refreshes its transparency; the logic cell in the attribute table is
// not written here.
void SpriteThing::setLogicPos(int x, int y)
{
    WorldMap* map = currentMap();
    if (!_attached || !map || !_rootSprite)
        return;
    const Vec2 p = map->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y));
    // A zero point counts as no answer and leaves the root where it is, but the transparency check
    // below still runs.
    if (p != Vec2::ZERO)
        _rootSprite->setPosition(p);
    // These keep the opacity they have; the cell must not make a stealthed thing solid again.
    if (_type == kNpc || _type == kNpcMonster || _stealth)
        return;
    MapBackgroundLayer* layer = MapLayerWorldMap::layerOf(map);
    _onAlphaCell = layer && layer->checkCellIsAlpha(x, y, _type == kMainPlayer);
    // On such a cell the thing is drawn at 204 of 255, or 80 percent, while its name stays solid.
    setOpacityNoName(_onAlphaCell ? 204 : 255);
}

// ---------------------------------------------------------------------------
// Part images

void SpriteThing::setClothTexture(int part, Texture2D* texture)
{
    if (part < 0 || part >= kPartCount)
        return;
    Texture2D*& slot = _clothTextures[static_cast<size_t>(part)];
    if (slot == texture)
        return;
    // The new texture is retained before the old one is released, and the slot owns one reference.
    // The sprite itself is not touched here.
    if (texture)
        texture->retain();
    if (slot)
        slot->release();
    slot = texture;
}

void SpriteThing::cancelPendingLoad(int part)
{
    auto it = _pendingLoads.find(part);
    if (it == _pendingLoads.end())
        return;
    LoadEvent* event = it->second;
    // Taken out of the map before the release, so nothing can find the event through the map while
    // it goes away. The load's own callback also comes through here to drop the finished entry.
    _pendingLoads.erase(it);
    event->setArmed(false);
    event->release();
}

// The part must be in range, as the arrays are indexed unchecked. Empty frames also make the next
// updateModel look at the part afresh.
void SpriteThing::clearPart(int part, bool hideSprite)
{
    _dressFrames[static_cast<size_t>(part)] = nullptr;
    setClothTexture(part, nullptr);
    if (hideSprite && _clothSprites[static_cast<size_t>(part)])
        _clothSprites[static_cast<size_t>(part)]->setVisible(false);
}

void SpriteThing::loadPartImage(int part, const std::string& path, bool markMissingOnFailure)
{
    LoadEvent* event = CacheMgr::getInstance()->addImageAsync(
        path,
        [this, part, path, markMissingOnFailure](Texture2D* texture) {
            // notifyModelChange may have dropped the part while its image was loading; the texture
            // is then not kept.
            if (_clothSprites[static_cast<size_t>(part)])
                setClothTexture(part, texture);
            cancelPendingLoad(part);
            if (!texture && markMissingOnFailure)
                MapDownloads::get()->setDownLoadState(path, 0);
        },
        false);
    if (event) {
        event->retain();
        event->setArmed(true);
        // At most one load runs per part. The older one is disarmed, so a late finish cannot
        // replace the newer image.
        cancelPendingLoad(part);
        _pendingLoads[part] = event;
    }
}

void SpriteThing::showLoadingPlaceholder()
{
    if (_loadingShown)
        return;
    // Hides the part sprites only; the name and the loading picture keep their visibility.
    setVisible(false, false, false);
    _loadingShown = true;
    if (_loadingSprite) {
        _loadingSprite->setTexture(kLoadingImage);
        _loadingSprite->setPosition(Vec2(25, -17));
    }
}

void SpriteThing::updateModel()
{
    if (!_attached || !_rootSprite || !_bodySprite || !_rootSprite->isVisible() || !_bodySprite->isVisible())
        return;
    ConfigManager* config = ConfigManager::getInstance();
    CacheMgr* cache = CacheMgr::getInstance();
    MapDownloads* downloads = MapDownloads::get();
    for (int i = 0; i < kPartCount; ++i) {
        const size_t slot = static_cast<size_t>(i);
        const int model = NetAttr(kKeyCloth + i).asInt();
        SpriteEffectShader* sprite = _clothSprites[slot];
        // No model or no sprite leaves the part empty. Only a missing cloth brings up the loading
        // picture, since without it there is no figure to see.
        if (model < 1 || !sprite) {
            clearPart(i, false);
            if (i == kPartCloth)
                showLoadingPlaceholder();
            continue;
        }
        int act = _pAttr[kPAction] == kActionFollowMove ? kActionRun : _pAttr[kPAction];
        // On a mount the actions below 3 use the images of action 0, so the rider holds still
        // while the mount moves; higher actions keep their own images.
        if (_mountEffect && act < 3) {
            _mountEffect->showOrHide(true);
            act = 0;
        }
        // Worked out in 64 bits so the range test sees the true value: model 21474837 gives
        // 2147483700, which is above the 32-bit limit of 2147483647.
        const int64_t base = static_cast<int64_t>(model) * 100;
        if (base + (act > 2 ? act : 2) > INT32_MAX || base + act < 0) {
            // No image id fits: nothing to show for this part.
            clearPart(i, false);
            continue;
        }
        int id = static_cast<int>(base + act);
        FrameData* frames = config->getFrameData(i, id);
        // Walk and run stand in for each other when only one of the two has frames.
        if (!frames && (act == kActionWalk || act == kActionRun)) {
            id = static_cast<int>(base + (act == kActionWalk ? kActionRun : kActionWalk));
            frames = config->getFrameData(i, id);
        }
        if (!frames) {
            clearPart(i, false);
            continue;
        }
        // Same frames as before: the texture or a load under way is left alone, which keeps
        // repeated calls cheap.
        if (_dressFrames[slot] && _dressFrames[slot]->BinID() == frames->BinID())
            continue;
        _dressFrames[slot] = frames;
        if (i == kPartCloth)
            _frameCount = frames->FrameCount();
        // Texture and load still belong to the previous frames and must not be shown with the new
        // ones.
        setClothTexture(i, nullptr);
        cancelPendingLoad(i);

        std::string path = kPartFolders[i] + std::to_string(id) + ".png";
        if (downloads->getDownLoaderState(path) >= MapDownloads::kPresent) {
            if (Texture2D* texture = cache->getTextureForKey(path)) {
                setClothTexture(i, texture);
                continue;
            }
            // Another part is hidden until its image arrives. The cloth needs no such step, as the
            // placeholder call below hides the parts.
            if (i != kPartCloth)
                sprite->setVisible(false);
            loadPartImage(i, path, true);
            if (i == kPartCloth)
                showLoadingPlaceholder();
            continue;
        }

        // Missing: fetch it and show a stand-in meanwhile.
        downloads->requestAddWithCallBack(path, false, nullptr);
        int64_t fallback = 0;
        if (i == kPartCloth && (_type == kMainPlayer || _type == kOtherPlayer)) {
            // A value of 1 picks 101000 and anything else, absent included, picks 102000. With
            // action 2 the first gives the id 10100002.
            const int64_t fallbackModel = NetAttr(kKeyDefaultCloth).asInt() == 1 ? 101000 : 102000;
            fallback = fallbackModel * 100 + act;
        } else if (i == kPartCloth && _type == kMonster) {
            clearPart(i, true);
            continue;
        } else if (i == kPartCloth || i == kPartWeapon) {
            fallback = static_cast<int64_t>(id) * 100 + act;
        } else {
            setClothTexture(i, nullptr);
            sprite->setVisible(false);
            continue;
        }
        // Another factor of 100 can push an id that fitted before past 32 bits, so the range is
        // tested a second time.
        if (fallback > INT32_MAX) {
            clearPart(i, true);
            continue;
        }
        path = kPartFolders[i] + std::to_string(fallback) + ".png";
        _dressFrames[slot] = config->getFrameData(i, static_cast<int32_t>(fallback));
        if (!_dressFrames[slot]) {
            setClothTexture(i, nullptr);
            sprite->setVisible(false);
            continue;
        }
        if (Texture2D* texture = cache->getTextureForKey(path)) {
            setClothTexture(i, texture);
            sprite->setVisible(true);
            continue;
        }
        setClothTexture(i, nullptr);
        sprite->setVisible(false);
        loadPartImage(i, path, false);
        if (i == kPartCloth)
            showLoadingPlaceholder();
    }
}

void SpriteThing::notifyModelChange()
{
    if (!_attached)
        return;
    // The cloth is left out because attach makes its sprite and it stays until detach.
    static const int kOrder[] = {kPartWeapon, kPartHat, kPartShield, kPartWing};
    for (int part : kOrder) {
        const size_t slot = static_cast<size_t>(part);
        const int model = NetAttr(kKeyCloth + part).asInt();
        if (model >= 1 && !_clothSprites[slot]) {
            _clothSprites[slot] = SpriteEffectShader::create();
            _bodySprite->addChild(_clothSprites[slot]);
        } else if (model <= 0 && _clothSprites[slot]) {
            _clothSprites[slot]->removeFromParent();
            _clothSprites[slot] = nullptr;
        }
    }
    // Runs after the sprites exist, since updateModel skips a part without one; the shader follows
    // so that new sprites take the current program too.
    updateModel();
    updateClothShader();
    updateName(_showName);
}

Sprite* SpriteThing::startCompanion(int effectId)
{
    MapAnimations* animations = MapAnimations::get();
    if (!animations)
        return nullptr;
    SpriteEffectShader* shader = SpriteEffectShader::create();
    // The animation starts before the holder is built, so a refusal leaves nothing to take back.
    if (!shader || !animations->doAnimateAsync(shader, 5, effectId, 0, 0, true, true, false, nullptr))
        return nullptr;
    Sprite* holder = HolderSprite::create();
    holder->retain(); // released by removeCompanion
    holder->addChild(shader, 0);
    return holder;
}

void SpriteThing::notifyMagicWeaponChange()
{
    if (!_attached)
        return;
    const int id = NetAttr(kKeyMagicWeapon).asInt();
    // The old companion goes even when the id is unchanged, so each notification starts the
    // animation anew.
    removeCompanion(_magicWeaponSprite);
    if (id < 1)
        return;
    _magicWeaponSprite = startCompanion(id);
    // Hung beside the root, so it does not move along with the thing; a script places it through
    // refreshMagicWeaponPos.
    if (_magicWeaponSprite && _rootSprite->getParent())
        _rootSprite->getParent()->addChild(_magicWeaponSprite, 0);
    refreshMagicWeaponPos(0);
}

void SpriteThing::notifyWingEffectChange()
{
    if (!_attached)
        return;
    const int id = NetAttr(kKeyWingEffect).asInt();
    removeCompanion(_wingEffectSprite);
    if (id < 1)
        return;
    _wingEffectSprite = startCompanion(id);
    if (_wingEffectSprite) {
        _wingEffectSprite->setVisible(false);
        // Unlike the magic weapon this hangs under the body, so it moves, scales and hides with
        // it.
        _bodySprite->addChild(_wingEffectSprite, 0);
    }
}

void SpriteThing::handleNotifyMount()
{
    if (!_attached)
        return;
    const int id = NetAttr(kKeyMount).asInt();
    if (id <= 0) {
        _mountId = 0;
        delete _mountEffect;
        _mountEffect = nullptr;
        return;
    }
    // The same mount is kept, so its running animation does not start over.
    if (id == _mountId)
        return;
    delete _mountEffect;
    _mountId = id;
    // Owned by this object and deleted on a change of mount, in detach or in the destructor.
    _mountEffect = new SpriteThingEffect(id, _pAttr[kPDirection], -1, 0);
    _mountEffect->setLocalZOrder(-100);
    _mountEffect->attach(_bodySprite);
    if (Node* mount = _mountEffect->getSprite())
        mount->setLocalZOrder(-100); // under the avatar from the first frame
    // Chooses the parts again, now with the mount in place, so the rider changes to the images of
    // action 0.
    updateModel();
}

void SpriteThing::refreshMagicWeaponPos(float duration)
{
    if (!_magicWeaponSprite)
        return;
    const std::string id = entityId();
    LuaObjectBridge::doLuaBySDD("update_fabao_pos", id.c_str(), duration, 0);
}

// ---------------------------------------------------------------------------
// Display

void SpriteThing::enterVisual()
{
    // The flag lets the listener script run once per change, however often this is called. The
    // tree stays built while out of view and only the root's visibility changes.
    if (_inVisual)
        return;
    if (_rootSprite)
        _rootSprite->setVisible(true);
    _inVisual = true;
    if (_type == kNpc) {
        const std::string listener = listenerName(kListenerEnterVisual);
        if (!listener.empty())
            LuaObjectBridge::doLuaBy3String(listener.c_str(), entityId().c_str(), "", "");
    }
}

void SpriteThing::leaveVision()
{
    if (!_inVisual)
        return;
    if (_rootSprite)
        _rootSprite->setVisible(false);
    _inVisual = false;
    if (_type == kNpc) {
        // The selection is taken off before the script hears that the NPC has left.
        doSelected(false);
        const std::string listener = listenerName(kListenerLeaveVision);
        if (!listener.empty())
            LuaObjectBridge::doLuaBy3String(listener.c_str(), entityId().c_str(), "", "");
    }
}

void SpriteThing::setShowOrHide(bool show)
{
    // Kept in the record, not only on the node, so a later attach reads it and hides the thing
    // again.
    if (_svrData)
        _svrData->setNetValue(kKeyHidden, !show);
    if (!_bodySprite)
        return;
    _bodySprite->setVisible(show);
    if (show) {
        // updateModel returns early while the body is hidden, so changes made in that time are
        // caught up here; this must come after the body is made visible.
        updateModel();
        updateName(_showName);
    }
}

// Works on the part sprites and leaves the visibility of root and body alone, so effects and mount
// are not touched.
void SpriteThing::setVisible(bool visible, bool withName, bool withLoading)
{
    if (!_rootSprite)
        return;
    for (SpriteEffectShader* part : _clothSprites)
        if (part)
            part->setVisible(visible);
    if (withName && _nameSprite)
        _nameSprite->setVisible(visible);
    if (withLoading && _loadingSprite)
        _loadingSprite->setVisible(visible);
}

void SpriteThing::setOpacity(uint8_t opacity)
{
    if (_rootSprite) {
        _rootSprite->setCascadeOpacityEnabled(true);
        _rootSprite->setOpacity(opacity);
    }
    if (_bodySprite) {
        _bodySprite->setCascadeOpacityEnabled(true);
        _bodySprite->setOpacity(opacity);
    }
    // A stealthed thing that is the player or belongs to the player fades, but its name and blood
    // bars stay at full opacity so the player can still read them.
    const bool keepOwn = _stealth && (_mine || _type == kMainPlayer);
    auto apply = [keepOwn, opacity](Node* node) {
        if (!node)
            return;
        node->setCascadeOpacityEnabled(!keepOwn);
        node->setOpacity(keepOwn ? 255 : opacity);
    };
    apply(_nameSprite);
    if (keepOwn && _hpLabel)
        _hpLabel->setCascadeOpacityEnabled(false);
    apply(_bloodBg);
    apply(_bloodBar);
    apply(_bloodTrail);
}

void SpriteThing::setOpacityNoName(uint8_t opacity)
{
    if (_rootSprite) {
        _rootSprite->setCascadeOpacityEnabled(true);
        _rootSprite->setOpacity(opacity);
    }
    if (_bodySprite) {
        _bodySprite->setCascadeOpacityEnabled(true);
        _bodySprite->setOpacity(opacity);
    }
    if (_nameSprite) {
        // With cascading off, the name node does not pass the faded opacity of the root on to the
        // labels under it.
        _nameSprite->setCascadeOpacityEnabled(false);
        _nameSprite->setOpacity(255);
    }
    if (_hpLabel)
        _hpLabel->setCascadeOpacityEnabled(false);
    // Only the main player's blood bars stay solid; on other things they fade with the root.
    if (_type == kMainPlayer) {
        for (Node* node :
             {static_cast<Node*>(_bloodBg), static_cast<Node*>(_bloodBar), static_cast<Node*>(_bloodTrail)}) {
            if (node) {
                node->setCascadeOpacityEnabled(false);
                node->setOpacity(255);
            }
        }
    }
}

// Tints the parts that exist at this moment; names, bars and effects keep their colours.
void SpriteThing::setColor(const Color3B& color)
{
    if (!_rootSprite)
        return;
    for (SpriteEffectShader* part : _clothSprites)
        if (part)
            part->setColor(color);
}

void SpriteThing::setShaderName(const std::string& program)
{
    // An empty name puts the plain program back, but only if another was set before. A thing that
    // never had one keeps whatever its sprites were made with.
    if (!program.empty())
        _clothProgram = GLProgramCache::getInstance()->getGLProgram(program);
    else if (_clothProgram)
        _clothProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP");
    updateClothShader();
}

void SpriteThing::updateClothShader()
{
    if (!_clothProgram || !_rootSprite)
        return;
    for (SpriteEffectShader* part : _clothSprites)
        if (part)
            part->setGLProgram(_clothProgram);
}

// ---------------------------------------------------------------------------
// Effects

SpriteEffectShader* SpriteThing::startEffect(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                             int direction, bool noDownload, bool additive, int64_t scale, bool onBody)
{
    if (!_attached || !_rootSprite || !_bodySprite)
        return nullptr;
    // The name is the key: a second start under the same name returns the running effect and
    // ignores the other arguments.
    auto found = _effects.find(name);
    if (found != _effects.end())
        return found->second;
    MapAnimations* animations = MapAnimations::get();
    SpriteEffectShader* sprite = SpriteEffectShader::create();
    if (!animations || !sprite)
        return nullptr;
    // Adds the effect's colour to what lies behind it, so it brightens and never darkens.
    if (additive)
        sprite->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE});
    // Two percentages packed in one number, X in the low 32 bits and Y in the high ones; 0 leaves
    // that axis alone. 214748364950 is 50 * 2^32 + 150 and gives 1.5 by 0.5, while a plain 150
    // stretches X only.
    const auto sx = static_cast<int32_t>(static_cast<uint64_t>(scale) & 0xFFFFFFFFu);
    const auto sy = static_cast<int32_t>(static_cast<uint64_t>(scale) >> 32);
    if (sx != 0)
        sprite->setScaleX(static_cast<float>(sx) / 100.0f);
    if (sy != 0)
        sprite->setScaleY(static_cast<float>(sy) / 100.0f);
    if (!animations->doAnimateAsync(sprite, 5, effectId, direction, 0, !noDownload, true, false, nullptr))
        return nullptr;
    // This reference belongs to the map and keeps the pointer valid whatever happens to the parent
    // node; removeSpriteEffect, detach or the destructor gives it back.
    sprite->retain();
    _effects[name] = sprite;
    // Half of the 50 by 34 cell used in attach, so a position of (0, 0) lies at the cell's middle.
    sprite->setPosition(position + Vec2(25, -17));
    sprite->setName(name);
    if (onBody) {
        _bodySprite->addChild(sprite, zOrder);
        sprite->setVisible(_bodySprite->isVisible());
    } else {
        _rootSprite->addChild(sprite, zOrder);
        // Hiding a thing hides its body, not its root, so an effect on the root has to follow the
        // flag itself.
        if (NetAttr(kKeyHidden).asBool())
            sprite->setVisible(false);
    }
    return sprite;
}

SpriteEffectShader* SpriteThing::addEffect(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                           int direction, bool noDownload, bool additive, int64_t scale)
{
    return startEffect(name, effectId, zOrder, position, direction, noDownload, additive, scale, false);
}

SpriteEffectShader* SpriteThing::addEffectBody(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                               int direction, bool noDownload, bool additive, int64_t scale)
{
    return startEffect(name, effectId, zOrder, position, direction, noDownload, additive, scale, true);
}

bool SpriteThing::isEffect(const std::string& name) const
{
    return _effects.count(name) != 0;
}

SpriteEffectShader* SpriteThing::getEffect(const std::string& name) const
{
    auto it = _effects.find(name);
    return it != _effects.end() ? it->second : nullptr;
}

void SpriteThing::removeSpriteEffect(const std::string& name)
{
    auto it = _effects.find(name);
    if (it == _effects.end() || !it->second)
        return;
    SpriteEffectShader* sprite = it->second;
    // The entry goes first, so a lookup by name during the cleanup finds nothing; the map's
    // reference is released last because the sprite is used until then.
    _effects.erase(it);
    sprite->stopAllActions();
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
}

// ---------------------------------------------------------------------------
// Touch

bool SpriteThing::handleTouch(const Vec2& point)
{
    // Heroes, followers and the main player never take a touch, so it can go to whatever else is
    // there.
    if (_type == kHero || _type == kFollower || _type == kMainPlayer)
        return false;
    if (!rootShown() || !_inVisual)
        return false;
    SpriteEffectShader* cloth = _clothSprites[kPartCloth];
    if (cloth && cloth->isVisible()) {
        const Vec2 local = cloth->convertToNodeSpace(point);
        Size size = cloth->getContentSize();
        // Without an image the cloth has no size yet, and a box of 60 by 100 stands in for it.
        if (size.width == 0 || size.height == 0)
            size = Size(60, 100);
        if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height)
            return false;
        // A touch inside the box is enough unless the record asks for the exact pixel test.
        return NetAttr(kKeyPixelTouch).asBool() ? checkTouchThing(point) : true;
    }
    // With no visible cloth the loading picture is the only thing on screen to touch.
    if (!_loadingSprite)
        return false;
    const Vec2 local = _loadingSprite->convertToNodeSpace(point);
    const Size size = _loadingSprite->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

bool SpriteThing::checkTouchThing(const Vec2& point)
{
    SpriteEffectShader* cloth = _clothSprites[kPartCloth];
    // The pixel test draws the current cloth frame into an off-screen target of the same size and
    // reads back the one pixel under the touch. That is costly, so the cheap refusals come first.
    if (!rootShown() || !cloth || !cloth->isVisible() || !cloth->getTexture() || !Director::hasInstance())
        return false;
    const Vec2 local = cloth->convertToNodeSpace(point);
    const Size size = cloth->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height)
        return false;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    const int px = static_cast<int>(local.x);
    const int py = static_cast<int>(local.y);
    // The box test lets the far edge through, but on a frame 60 wide a touch at x = 60 has no
    // pixel. An empty frame is refused here too.
    if (px < 0 || py < 0 || px >= width || py >= height)
        return false;

    Texture2D* texture = cloth->getTexture();
    Texture2D* alpha = texture->getAlphaTexture();
    // When the transparency lives in a texture of its own, that one is drawn in place of the
    // colours.
    Sprite* copy = Sprite::createWithTexture(alpha ? alpha : texture, cloth->getTextureRect());
    RenderTexture* target = RenderTexture::create(width, height, Texture2D::PixelFormat::RGBA8888);
    if (!copy || !target)
        return false;
    copy->setAnchorPoint(Vec2::ZERO);
    copy->setPosition(Vec2::ZERO);
    Renderer* renderer = Director::getInstance()->getRenderer();
    target->beginWithClear(0, 0, 0, 0);
    copy->visit(renderer, Mat4::IDENTITY, 0);
    target->end();
    // The draw calls are only queued until now; without this the image would be read before
    // anything is drawn.
    renderer->render();
    // Not flipped, so row 0 is the bottom row and matches the upward y of the node's space.
    Image* image = target->newImage(false);
    if (!image)
        return false;
    bool hit = false;
    if (px < image->getWidth() && py < image->getHeight()) {
        // Four bytes per pixel, row by row: on an image 60 wide, x = 10 and y = 2 give (2 * 60 +
        // 10) * 4 = 520, and the data must hold at least 524 bytes.
        const size_t offset = (static_cast<size_t>(py) * static_cast<size_t>(image->getWidth()) + px) * 4;
        if (image->getDataLen() >= static_cast<int64_t>(offset + 4)) {
            const unsigned char* p = image->getData() + offset;
            // A separate transparency texture carries its values in the colour channels, where
            // anything above 0 counts as a hit. Otherwise the pixel's own alpha decides: 180 is a
            // miss, 181 a hit.
            hit = alpha ? (p[0] != 0 || p[1] != 0 || p[2] != 0) : p[3] > 180;
        }
    }
    image->release();
    return hit;
}

} // namespace e2d
