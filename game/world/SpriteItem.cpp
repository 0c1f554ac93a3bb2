/*
 * Shows one ground item as a sprite and keeps its image, place, draw order and effects up to date.
 * attach creates the sprite and marks the image as pending; onRender applies the image once the
 * attribute holds a name, while playAddAction shows and places the item, at once or after the
 * delay. detach undoes all of this and drops the sprite, so a later attach starts afresh. Depth
 * sorting is one static switch shared by all items.
 */
#include "world/SpriteItem.h"

#include "2d/core/Node.h"
#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/Texture2D.h"
#include "world/CacheMgr.h"
#include "world/MapAnimations.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteEffectShader.h"

namespace e2d {

namespace {

bool s_sortByDepth = false;

// Looked up on every call, so a change of map is followed; callers must handle null.
MapBackgroundLayer* itemMap()
{
    return MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
}

} // namespace

void SpriteItem::setSort(bool sortByDepth)
{
    // Turning the switch off only stops the updates in onRender; sprites keep the order they last
    // had.
    s_sortByDepth = sortByDepth;
}

bool SpriteItem::isSorted()
{
    return s_sortByDepth;
}

SpriteItem::SpriteItem(SvrerData* data) : SpriteBase(data) {}

SpriteItem::~SpriteItem()
{
    releaseEffects();
    if (_itemSprite) {
        // A pending appearance must not reach a deleted item, whoever else
        // still holds the node.
        _itemSprite->stopAllActions();
        _itemSprite->unscheduleAllCallbacks();
        _itemSprite->removeFromParentAndCleanup(true);
        _itemSprite->release();
    }
}

std::string SpriteItem::entityId() const
{
    return _svrData ? NetAttr(kKeyId).asString() : std::string();
}

Node* SpriteItem::getSprite() const
{
    return _itemSprite;
}

void SpriteItem::setLogicPos(int x, int y)
{
    _logicX = x;
    _logicY = y;
    const Vec2 p = ProcMsgMgr::getInstance()->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y));
    // p is the upper left corner of the cell, so half a cell right and half a cell down is its
    // centre. A result of exactly (0, 0) leaves the sprite where it is, though the logic cell has
    // already changed.
    if (_itemSprite && (p.x != 0 || p.y != 0))
        _itemSprite->setPosition(p + Vec2(kCellWidth / 2.0f, -kCellHeight / 2.0f));
}

void SpriteItem::attach(Node* layer)
{
    if (!layer || _attached || !_svrData)
        return;
    _attached = true;
    if (!_itemSprite) {
        _itemSprite = Sprite::create();
        _itemSprite->retain(); // outlives a layer torn down before the detach
        _itemSprite->setScale(1.0f);
        layer->addChild(_itemSprite);
    }
    _imageDirty = true;
    const std::string image = NetAttr(kKeyImage).asString();
    // A file image is loaded ahead so that it is cached when it is applied;
    // names that would leave the resource folders are never opened.
    if (!image.empty() && isSafeRelativeName(image))
        CacheMgr::getInstance()->addImageAsync(image, nullptr, true);
    const int delay = NetAttr(kKeyDelay).asInt();
    // The delay is in milliseconds: 1500 waits 1.5 seconds, while zero or a negative value shows
    // the item at once.
    if (delay >= 1) {
        _itemSprite->setVisible(false);
        // The callback holds a bare this pointer, which is why both detach and the destructor must
        // unschedule it.
        _itemSprite->scheduleOnce([this](float) { playAddAction(); }, static_cast<float>(delay) / 1000.0f, kDelayKey);
    } else {
        playAddAction();
    }
}

void SpriteItem::playAddAction()
{
    // The delayed call can find the item without its sprite or data, and then does nothing.
    if (!_itemSprite || !_svrData)
        return;
    _itemSprite->setVisible(true);
    setLogicPos(NetAttr(kKeyCellX).asInt(), NetAttr(kKeyCellY).asInt());
    setItemName();
}

void SpriteItem::setItemName()
{
    const std::string id = entityId();
    LuaObjectBridge::doLuaBySOS(kShowFunction, id.c_str(), nullptr, "cc.Label");
}

void SpriteItem::onRender()
{
    // While the image name is empty the flag stays set and the next render tries again. Once a
    // name is there the flag is cleared whether or not the image loaded, so a bad name is logged
    // once per attach and not on every frame.
    if (_imageDirty && _attached && _svrData) {
        const std::string image = NetAttr(kKeyImage).asString();
        if (!image.empty()) {
            applyImage(image);
            _imageDirty = false;
        }
    }
    if (s_sortByDepth && _itemSprite) {
        // On a map 3200 pixels high, a sprite at y = 200 gets order 3000 and one at y = 1000 gets
        // 2200, so the lower one covers the higher.
        if (MapBackgroundLayer* map = itemMap())
            _itemSprite->setLocalZOrder(
                static_cast<int>(static_cast<float>(map->getPixesHeight()) - _itemSprite->getPositionY()));
    }
}

void SpriteItem::applyImage(const std::string& name)
{
    if (!_itemSprite)
        return;
    // A loaded sheet's frame wins over a file of the same name: the frame is
    // what the game put in the cache for this item.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        _itemSprite->setSpriteFrame(frame);
        return;
    }
    if (!isSafeRelativeName(name) || !FileUtils::getInstance()->isFileExist(name)) {
        log("SpriteItem: item \"%s\" has no image \"%s\"", entityId().c_str(), name.c_str());
        return;
    }
    Texture2D* texture = CacheMgr::getInstance()->addImage(name, true);
    if (!texture) {
        log("SpriteItem: item image \"%s\" did not load", name.c_str());
        return;
    }
    _itemSprite->setTexture(texture);
    // The rectangle is reset with the texture so that the whole image shows, whatever part of a
    // sheet was shown before.
    _itemSprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

// Each release here balances the retain in addEffect. The map is cleared at the end so that no
// released pointer stays in it.
void SpriteItem::releaseEffects()
{
    for (auto& effect : _effects) {
        effect.second->stopAllActions();
        effect.second->removeFromParentAndCleanup(true);
        effect.second->release();
    }
    _effects.clear();
}

void SpriteItem::detach()
{
    if (!_attached)
        return;
    _attached = false;
    releaseEffects();
    const std::string id = entityId();
    LuaObjectBridge::doLuaBySOS(kRemoveFunction, id.c_str(), nullptr, "cc.Label");
    if (!_itemSprite)
        return;
    // Cancels a pending "delay_add" too.
    _itemSprite->stopAllActions();
    _itemSprite->unscheduleAllCallbacks();
    if (Node* parent = _itemSprite->getParent()) {
        // The name label is a sibling of the sprite under the same parent, so it has to be removed
        // by name while that parent can still be reached through the sprite.
        if (Node* name = parent->getChildByName("item_" + id))
            name->removeFromParentAndCleanup(true);
        _itemSprite->removeFromParentAndCleanup(true);
    }
    _itemSprite->release();
    // Null keeps the destructor from releasing the sprite a second time and makes the next attach
    // create a new one.
    _itemSprite = nullptr;
}

void SpriteItem::removeSpriteEffect(const std::string& name)
{
    auto found = _effects.find(name);
    if (found == _effects.end())
        return;
    SpriteEffectShader* sprite = found->second;
    _effects.erase(found);
    sprite->stopAllActions();
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
}

bool SpriteItem::handleTouch(const Vec2& point)
{
    MapBackgroundLayer* map = itemMap();
    if (!map || !_svrData)
        return false;
    // The test uses the cell from the attributes and not the sprite's position, so it works in
    // world space even before the item is placed. All four edges count as inside.
    Vec2 p = map->logicPos2PixesPos(NetAttr(kKeyCellX).asInt(), NetAttr(kKeyCellY).asInt());
    if (Layer* layer = map->getLayer())
        p = layer->convertToWorldSpace(p);
    const float left = p.x;
    const float bottom = p.y - kCellHeight;
    return point.x >= left && point.x <= left + kCellWidth && point.y >= bottom && point.y <= bottom + kCellHeight;
}

SpriteEffectShader* SpriteItem::addEffect(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                          int direction, bool noDownload)
{
    // A name that is already in use returns the running effect and ignores the other arguments.
    auto found = _effects.find(name);
    if (found != _effects.end())
        return found->second;
    SpriteEffectShader* sprite = SpriteEffectShader::create();
    MapAnimations* animations = MapAnimations::get();
    if (!sprite || !animations || !_itemSprite)
        return sprite;
    // On this early return the name is not recorded, so isEffect stays false and a later call
    // tries again.
    if (!animations->doAnimateAsync(sprite, 5, effectId, direction, 0, !noDownload, false, false, nullptr))
        return sprite;
    // This reference belongs to _effects and is given back by removeSpriteEffect or
    // releaseEffects.
    sprite->retain();
    _effects[name] = sprite;
    sprite->setPosition(position);
    sprite->setScale(1.0f);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    _itemSprite->addChild(sprite, zOrder);
    return sprite;
}

} // namespace e2d
