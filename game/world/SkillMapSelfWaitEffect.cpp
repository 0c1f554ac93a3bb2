/*
 * Plays one of three variants, chosen again on each onRender: an effect fixed on a cell when there
 * is no owner id, an effect that follows the caster, or a still image that follows the caster when
 * the loop count is 0. The two effect variants finish when their passes are played. The image
 * variant loads its texture asynchronously and finishes only when the caster's root is gone.
 */
#include "world/SkillMapSelfWaitEffect.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "connection/ProcMsgMgr.h"
#include "renderer/Texture2D.h"
#include "world/CacheMgr.h"
#include "world/LoadEvent.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteThingEffect.h"

namespace e2d {

SkillMapSelfWaitEffect::SkillMapSelfWaitEffect(const std::string& ownerId, int effectId, int delay, int loopTime,
                                               int direction, int x, int y, int zOrder, int loops)
    : SpriteSkillEffect(ownerId, effectId, delay, loopTime, direction, x, y), _zOrder(zOrder), _loops(loops)
{
}

SkillMapSelfWaitEffect::~SkillMapSelfWaitEffect()
{
    // The load callback captures this object, so it is disarmed before anything else is torn down.
    cancelLoad();
    if (_imageSprite) {
        if (_imageSprite->getParent())
            _imageSprite->removeFromParent();
        // Balances the retain in onImageRender; leaving the parent drops only the parent's hold.
        _imageSprite->release();
        _imageSprite = nullptr;
    }
}

void SkillMapSelfWaitEffect::onRender()
{
    if (_finished)
        return;
    if (_ownerId.empty()) {
        onCellRender();
        return;
    }
    Node* root = casterRoot();
    if (!root) {
        _finished = true;
        return;
    }
    if (_loops == 0) {
        onImageRender(root);
        return;
    }
    SpriteThingEffect*& effect = _effects[0];
    if (!effect) {
        effect = spawnEffect(_effectId, _direction, _loops, _loopTime);
        if (!effect)
            return;
        effect->setLocalZOrder(_zOrder);
    }
    // Copied on each call so that the effect keeps up with a walking caster; onCellRender places
    // its effect once, since a cell does not move.
    if (Node* container = effect->getSprite())
        container->setPosition(root->getPosition());
    if (effect->isEnd()) {
        removeEffect(effect);
        _finished = true;
    }
}

void SkillMapSelfWaitEffect::onCellRender()
{
    SpriteThingEffect*& effect = _effects[0];
    if (!effect) {
        effect = spawnEffect(_effectId, _direction, _loops, _loopTime);
        if (!effect)
            return;
        effect->setLocalZOrder(_zOrder);
        if (Node* container = effect->getSprite())
            container->setPosition(cellPoint(_x, _y));
    }
    if (effect->isEnd()) {
        removeEffect(effect);
        _finished = true;
    }
}

void SkillMapSelfWaitEffect::onImageRender(Node* root)
{
    // The sprite is made and the load started once. A non-null _imageSprite marks both as done, so
    // a failed load is not repeated.
    if (!_imageSprite) {
        MapBackgroundLayer* map = MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
        _imageSprite = map ? map->addImage2Map(_zOrder) : nullptr;
        if (!_imageSprite)
            return; // no map on screen yet: tried again next frame
        // Held by this object as well as by the map, so the pointer stays valid if the map lets go
        // of the sprite first.
        _imageSprite->retain();
        // The file name comes from the effect id: effect 12 loads "other/12.png".
        LoadEvent* event = CacheMgr::getInstance()->addImageAsync(
            "other/" + std::to_string(_effectId) + ".png", [this](Texture2D* texture) { onImageLoaded(texture); },
            false);
        if (event) {
            // This reference belongs to _pendingLoad and is given back in cancelLoad.
            event->retain();
            event->setArmed(true);
            _pendingLoad = event;
        }
    }
    _imageSprite->setPosition(root->getPosition());
}

void SkillMapSelfWaitEffect::onImageLoaded(Texture2D* texture)
{
    if (texture && _imageSprite) {
        _imageSprite->setTexture(texture);
        // Shows the whole image, with the sprite taking the texture's size.
        _imageSprite->setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    } else if (!texture) {
        log("SkillMapSelfWaitEffect: image other/%d.png did not load; the skill shows nothing", _effectId);
    }
    // The load is over on success and on failure alike, so the event is let go here too.
    cancelLoad();
}

void SkillMapSelfWaitEffect::cancelLoad()
{
    // Makes a second call harmless: the destructor calls this even when the image arrived long
    // ago.
    if (!_pendingLoad)
        return;
    _pendingLoad->setArmed(false);
    _pendingLoad->release();
    _pendingLoad = nullptr;
}

} // namespace e2d
