// The action queue, action timing and the per-frame drawing of the parts.

#include "world/SpriteThing.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/motion/MoveTo.h"
#include "2d/sprites/Sprite.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "world/ActionData.h"
#include "world/FrameData.h"
#include "world/FrameIndex.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThingEffect.h"

#include <cmath>

namespace e2d {

namespace {

WorldMap* actionMap()
{
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    return store ? store->getMap() : nullptr;
}

// Gives the zero point when there is no store or no map, so a move started then heads for the
// origin of the root's parent.
Vec2 cellPoint(int x, int y)
{
    WorldMap* map = actionMap();
    return map ? map->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y)) : Vec2::ZERO;
}

} // namespace

// The sprite owns the record from here on: each path queues it, recycles it or hands it to
// doAction, which recycles it at its end. The queue limit counts waiting records only, since the
// running one has already been popped.
int SpriteThing::pushAction(ActionData* record)
{
    if (!record)
        return 0;
    if (_actionQueue.size() >= kMaxQueuedActions) {
        ActionData::recycle(record);
        return 0;
    }
    if (!_actionQueue.empty()) {
        _actionQueue.push_back(record);
        // An idle action may be cut short, so the queue is served at once. What starts is the
        // front record, not necessarily the one just added, which keeps the order first in, first
        // out.
        if (_pAttr[kPAction] == kActionIdle && getSprite()) {
            _rootSprite->stopAllActions();
            doNextAction();
        }
        return 1;
    }
    // A running walk, skill or death is not interrupted. Its end callback reaches doNextAction,
    // which picks this record up.
    if (_pAttr[kPAction] != kActionIdle) {
        _actionQueue.push_back(record);
        return 1;
    }
    if (!getSprite()) {
        ActionData::recycle(record);
        return 0;
    }
    _rootSprite->stopAllActions();
    doAction(record);
    return 2;
}

void SpriteThing::doIdle()
{
    doAction(ActionData::create(_pAttr[kPDirection]));
}

// Drops everything waiting and replaces the running action. doAction will stop the engine actions,
// and with them the arrival callback that would have settled a move, so the settled cell and logic
// position are brought to the move's target here first.
void SpriteThing::doForceAction(ActionData* record)
{
    removeAllActions();
    if (_pAttr[kPAction] != kActionIdle) {
        _pAttr[kPSettledX] = _pAttr[kPLogicX];
        _pAttr[kPSettledY] = _pAttr[kPLogicY];
        setLogicPos(_pAttr[kPLogicX], _pAttr[kPLogicY]);
    }
    doAction(record);
}

void SpriteThing::removeAllActions()
{
    for (ActionData* record : _actionQueue)
        ActionData::recycle(record);
    _actionQueue.clear();
}

void SpriteThing::doNextAction()
{
    if (_actionQueue.empty()) {
        doIdle();
        return;
    }
    // Popped before it is started, because doAction recycles the record. Left in the queue, it
    // would be recycled a second time.
    ActionData* record = _actionQueue.front();
    _actionQueue.pop_front();
    doAction(record);
}

void SpriteThing::actionCallBack()
{
    doNextAction();
}

// Stops the slide and also the pending end callback. That callback is what advances the queue, so
// a caller has to start another action afterwards or the queue stands still.
void SpriteThing::actionReset()
{
    if (_rootSprite)
        _rootSprite->stopAllActions();
}

void SpriteThing::cancleMoving() {}

int SpriteThing::conNumAction(int index, int value) const
{
    int count = 0;
    for (const ActionData* record : _actionQueue)
        if (record->getInfo(index) == value)
            ++count;
    return count;
}

// Runs the slide and a delay of equal length side by side on the root. The delay's callback
// reports the arrival, and stopAllActions cancels both together.
void SpriteThing::runMove(float duration, int x, int y)
{
    const Vec2 target = cellPoint(x, y);
    auto* arrive = Sequence::createWithTwoActions(
        DelayTime::create(duration), CallFunc::create([this, duration] { onMoveActionOverCallback(duration); }));
    _rootSprite->runAction(arrive);
    _rootSprite->runAction(MoveTo::create(duration, target));
}

// Starts a record immediately, whatever is running. Frame timing is set up for onRender, while a
// separate engine action on the root calls back when the time is up and so drives the queue.
void SpriteThing::doAction(ActionData* record)
{
    if (!record)
        return;
    if (!_attached || !_rootSprite) {
        ActionData::recycle(record);
        return;
    }
    _animDone = false;
    _curFrame = 0;
    actionReset();

    // A dead entity keeps the direction it died in and can only idle or die. Once its death has
    // been shown, each record becomes the die action, including the idle that doNextAction starts
    // on an empty queue, so the corpse does not stand up.
    const bool dead = NetAttr(kKeyDead).asBool();
    if (!dead)
        _pAttr[kPDirection] = record->getInfo(ActionData::kInfoDirection);
    if (_pAttr[kPDeathShown] == 1 && dead)
        _pAttr[kPAction] = kActionDie;
    else
        _pAttr[kPAction] = record->getInfo(ActionData::kInfoAction);
    if (dead && _pAttr[kPAction] != kActionIdle && _pAttr[kPAction] != kActionDie)
        _pAttr[kPAction] = kActionIdle;

    // The model is updated before the count is read, so that the count belongs to the current
    // cloth frames. Without any, 8 frames are assumed.
    updateModel();
    FrameData* cloth = _dressFrames[kPartCloth];
    _frameCount = cloth ? cloth->FrameCount() : 8u;

    const int action = _pAttr[kPAction];
    const bool moving = action == kActionWalk || action == kActionRun;
    double duration = 0;
    double frameTime = 0;
    const auto perFrame = [this](double total) {
        return _frameCount ? total / static_cast<double>(_frameCount) : total;
    };
    if (moving || action == kActionFollowMove) {
        float speed = NetAttr(kKeySpeed).asFloat();
        // Written as a negation so that NaN is caught as well as zero and negative speeds; the
        // speed is a divisor just below.
        if (!(speed > 0))
            speed = 1;
        // The base is milliseconds per step at speed 1: base 600 at speed 2 gives 0.3 s. A follow
        // move takes that time per 100 pixels, so 250 pixels take 0.75 s.
        duration = static_cast<double>(_moveBase) / (static_cast<double>(speed) * 1000.0);
        if (action == kActionFollowMove) {
            const Vec2 target = cellPoint(record->getInfo(ActionData::kInfoX), record->getInfo(ActionData::kInfoY));
            const double distance = std::trunc(_rootSprite->getPosition().distance(target));
            duration = duration / 100.0 * distance;
        }
        frameTime = perFrame(duration);
    } else if (action == kActionDie) {
        frameTime = 1.0 / _dieRenderTick;
    } else {
        frameTime = 1.0 / _renderTick;
    }
    const int moveMode = record->getInfo(ActionData::kInfoMoveMode);
    if (moveMode != 0)
        frameTime *= 0.5;

    // The end is exclusive and 0 means not given. With 8 frames, first 2 and end 6 play frames 2
    // to 5, a count of 4. A negative end turns into a huge unsigned value and is ignored like one
    // past the sheet.
    _pAttr[kPFirstFrame] = 0;
    _pAttr[kPEndFrame] = static_cast<int32_t>(_frameCount);
    const int first = record->getInfo(ActionData::kInfoFirstFrame);
    const int end = record->getInfo(ActionData::kInfoEndFrame);
    if (first != 0)
        _pAttr[kPFirstFrame] = first;
    if (end != 0 && static_cast<uint32_t>(end) < _frameCount)
        _pAttr[kPEndFrame] = end;
    _frameCount = static_cast<uint32_t>(_pAttr[kPEndFrame] - _pAttr[kPFirstFrame]);
    // The count is unsigned, so a negative difference shows only after the cast. First 7 with end
    // 5 gives -2, and frame 4 is then played alone.
    if (static_cast<int32_t>(_frameCount) < 0) {
        // A first frame past the end: play the end frame alone.
        _pAttr[kPFirstFrame] = _pAttr[kPEndFrame] > 0 ? _pAttr[kPEndFrame] - 1 : 0;
        _frameCount = _pAttr[kPEndFrame] > 0 ? 1u : 0u;
    }

    // A given time is spread over the frames, 800 ms over 4 frames being 200 ms each, unless the
    // record keeps the frame rate, in which case onRender loops the frames until the time is up.
    // Walk and run keep their speed-based frame time either way.
    const int durationMs = record->getInfo(ActionData::kInfoDuration);
    if (durationMs != 0) {
        duration = static_cast<double>(static_cast<uint32_t>(durationMs)) / 1000.0;
        if (record->getInfo(ActionData::kInfoKeepFrameRate) == 0 && !moving)
            frameTime = perFrame(duration);
    } else if (!moving) {
        duration = frameTime * _frameCount;
    }

    _frameDuration = static_cast<float>(frameTime * 1000.0);
    _animStart = now();
    _animEnd = _animStart + duration * 1000.0;
    // A death already shown ends as it starts, so onRender goes straight to the last frame instead
    // of replaying the fall.
    if (dead && _pAttr[kPDeathShown] == 1)
        _animEnd = _animStart;

    const float seconds = static_cast<float>(duration);
    // The logic cell becomes the target as soon as the move starts; the settled cell follows on
    // arrival. A move mode slides the root whatever the action id, and also writes the target into
    // the server data.
    if (moveMode != 0) {
        _pAttr[kPLogicX] = record->getInfo(ActionData::kInfoX);
        _pAttr[kPLogicY] = record->getInfo(ActionData::kInfoY);
        if (_svrData) {
            _svrData->setNetValue(kKeyCellX, _pAttr[kPLogicX]);
            _svrData->setNetValue(kKeyCellY, _pAttr[kPLogicY]);
        }
        runMove(seconds, _pAttr[kPLogicX], _pAttr[kPLogicY]);
    } else if (moving || action == kActionFollowMove) {
        _pAttr[kPLogicX] = record->getInfo(ActionData::kInfoX);
        _pAttr[kPLogicY] = record->getInfo(ActionData::kInfoY);
        runMove(seconds, _pAttr[kPLogicX], _pAttr[kPLogicY]);
    } else {
        std::function<void()> done = [this] { actionCallBack(); };
        if (action == kActionDie) {
            // Set only after the end time was computed, so the first death plays in full and later
            // ones hold the last frame.
            if (dead)
                _pAttr[kPDeathShown] = 1;
            if (_type == kMonster || _type == kNpcMonster)
                done = [this] { actionDieCallBack(); };
        }
        _rootSprite->runAction(Sequence::createWithTwoActions(DelayTime::create(seconds), CallFunc::create(done)));
    }

    const std::string listener = listenerName(kListenerAction);
    if (!listener.empty())
        LuaObjectBridge::doLuaByS2Int(listener.c_str(), entityId().c_str(), _pAttr[kPAction], _type);
    _autoMoveX = _autoMoveY = -1;
    ActionData::recycle(record);
}

// The cell is settled before the queue advances, because the next record may be a move that
// overwrites the logic cell.
void SpriteThing::onMoveActionOverCallback(float duration)
{
    _pAttr[kPSettledX] = _pAttr[kPLogicX];
    _pAttr[kPSettledY] = _pAttr[kPLogicY];
    setLogicPos(_pAttr[kPLogicX], _pAttr[kPLogicY]);
    actionCallBack();
    refreshMagicWeaponPos(duration);
    if (_type != kMainPlayer) {
        const std::string listener = listenerName(kListenerArrived);
        if (!listener.empty())
            LuaObjectBridge::doLuaByS2Int(listener.c_str(), entityId().c_str(), _pAttr[kPLogicX], _pAttr[kPLogicY]);
    }
}

void SpriteThing::actionDieCallBack()
{
    if (_rootSprite)
        _rootSprite->setVisible(false);
    if (!_svrData)
        return;
    _svrData->setNetValue(kKeyDeathShown, true);
    if ((_type == kMonster || _type == kNpcMonster) && !NetAttr(kKeyKeepOnDeath).asBool()) {
        // The id is copied to a local because the removal destroys the sprite while the call is
        // still running.
        const std::string id = entityId();
        // Deletes this sprite: nothing below may touch it.
        ProcMsgMgr::getInstance()->removeSpriteById(id);
    }
}

void SpriteThing::onRender()
{
    // Once the last frame has been drawn nothing is updated here, depth and name included, until
    // doAction clears the flag.
    if (_animDone || !_rootSprite || !_attached || !_rootSprite->isVisible())
        return;
    if (_mountEffect) {
        _mountEffect->setDirection(_pAttr[kPDirection]);
        _mountEffect->onRender();
    }
    if (WorldMap* map = actionMap()) {
        // A smaller y gives a higher order, so entities nearer the bottom cover those behind. With
        // a height of 3000, y 1200 gives 1800; the main player gets 11800 and so stays in front.
        const float height = map->logicPos2PixesPos(0, 0).y;
        int z = static_cast<int>(height - _rootSprite->getPositionY());
        if (_type == kMainPlayer)
            z += 10000;
        _rootSprite->setLocalZOrder(z);
        if (_magicWeaponSprite)
            _magicWeaponSprite->setLocalZOrder(static_cast<int>(height - _magicWeaponSprite->getPositionY()));
    }
    realUpdateName();
    // The name update may have changed the tree; the root is still there
    // (nothing above deletes the sprite).
    if (!_bodySprite || !_bodySprite->isVisible())
        return;

    int64_t f = 0;
    // While frozen, frame 0 is drawn and the animation is not marked done, so drawing resumes from
    // the clock afterwards.
    if (_pAttr[kPFrozen] != 0) {
        f = 0;
        if (_frameCount != 0)
            _curFrame %= _frameCount;
    } else {
        const double t = now();
        if (_frameDuration > 0 && t < _animEnd) {
            // With first frame 2, 4 frames of 40 ms and 250 ms elapsed, the step is 6, wrapped to
            // 2, and frame 4 is shown. After the end time the last frame, 5, stays.
            f = static_cast<int64_t>((t - _animStart) / _frameDuration);
            if (f < 0)
                f = 0;
            if (_frameCount != 0)
                f %= _frameCount;
            f += _pAttr[kPFirstFrame];
        } else {
            f = _pAttr[kPFirstFrame] + (_frameCount ? static_cast<int64_t>(_frameCount) - 1 : 0);
            _animDone = true;
        }
        _curFrame = static_cast<uint32_t>(f);
    }

    // The loop index is the depth, back to front, and the frame index says which part lies there
    // for this action and direction. Without one, parts stack in their own order.
    for (int i = 0; i < kPartCount; ++i) {
        const int part = _frameIndex ? _frameIndex->GetValue(static_cast<int8_t>(_pAttr[kPAction]),
                                                             static_cast<int8_t>(_pAttr[kPDirection]), i)
                                     : i;
        if (part < 0 || part >= kPartCount)
            continue;
        const size_t slot = static_cast<size_t>(part);
        SpriteEffectShader* sprite = _clothSprites[slot];
        FrameData* frames = _dressFrames[slot];
        Texture2D* texture = _clothTextures[slot];
        if (!sprite || !frames || !texture)
            continue;
        if (part == kPartCloth && _loadingShown) {
            _loadingShown = false;
            if (_loadingSprite) {
                _loadingSprite->setTexture(std::string("other/shadow.png"));
                _loadingSprite->setPosition(Vec2(25, -17));
                _loadingSprite->setVisible(false);
            }
        }
        if (sprite->getTexture() != texture)
            sprite->setTexture(texture);
        sprite->setVisible(true);

        int d = _pAttr[kPDirection];
        const int n = frames->DirCount();
        // Sheets with 5 directions lack 5, 6 and 7, which are drawn as 3, 2 and 1 flipped. Any
        // direction still outside the sheet falls back to 0.
        const bool mirror = d >= n && d >= 5 && d <= 7;
        if (mirror)
            d = 8 - d;
        if (d >= n)
            d = 0;
        const int dir = static_cast<int8_t>(d);
        const int frame = static_cast<int16_t>(f);
        const int sx = frames->GetValue(dir, frame, 0);
        const int sy = frames->GetValue(dir, frame, 1);
        const int w = frames->GetValue(dir, frame, 2);
        const int h = frames->GetValue(dir, frame, 3);
        const int ox = frames->GetValue(dir, frame, 4);
        const int oy = frames->GetValue(dir, frame, 5);
        const bool rotated = frames->GetValue(dir, frame, 6) == 2;

        // A rotated frame lies sideways in the sheet, so its width and height are swapped in the
        // source rectangle.
        sprite->setTextureRect(rotated ? Rect(sx, sy, h, w) : Rect(sx, sy, w, h));
        if (sprite->isFlippedX() != mirror)
            sprite->setFlippedX(mirror);
        // Mirroring reflects the part's centre about x = 25. With offset -20 and width 60 the
        // centre is at 35 normally and at 15 when mirrored.
        const float x = mirror ? 25.0f - ox - w * 0.5f : 25.0f + ox + w * 0.5f;
        const float y = -oy - (h * 0.5f + 17.0f);
        // The flip acts on the sideways image before it is turned upright, so a mirrored frame
        // needs the opposite turn to come out as a left-right mirror image.
        sprite->setRotation(rotated ? (mirror ? 90.0f : -90.0f) : 0.0f);
        if (part == kPartCloth)
            _bodySprite->setLocalZOrder(i);
        sprite->setLocalZOrder(i);
        sprite->setPosition(Vec2(x, y));
    }
}

} // namespace e2d
