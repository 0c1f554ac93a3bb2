/*
 * Plays one sprite-sheet effect from its frame table, with the frame worked out from a clock
 * shared by the effects. The constructor builds the nodes and timing, attach() starts the clock
 * and asks for the sheet, and a download leads through setTexture() to onTextureLoaded(). Until
 * that has applied a texture, onRender() draws nothing; afterwards it advances the loops, picks
 * the frame and places the sprite. _ended stops attaching, loading and drawing, and detach()
 * undoes the pending requests and gives up the nodes.
 */
#include "world/SpriteThingEffect.h"

#include "2d/sprites/Sprite.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/ProcMsgMgr.h"
#include "connection/WorldMap.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/LoadEvent.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"
#include "world/SpriteEffectShader.h"

namespace e2d {

namespace {

MsgClock* s_effectClock = nullptr;

// The current map, when there is one.
WorldMap* effectCurrentMap()
{
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    return store ? store->getMap() : nullptr;
}

} // namespace

void SpriteThingEffect::setClock(MsgClock* clock)
{
    s_effectClock = clock;
}

double SpriteThingEffect::now()
{
    return (s_effectClock ? *s_effectClock : MsgClock::system()).nowMs();
}

// The container is retained here and released in detach(), so it outlives removal from a parent.
// The inner sprite is held only as the container's child. Without frames the effect starts out
// ended, which is why onRender() can use _frameData after testing _ended.
SpriteThingEffect::SpriteThingEffect(int effectId, int direction, int loops, int duration)
    : _effectId(effectId), _direction(direction), _loops(loops)
{
    _container = Sprite::create();
    _container->retain();
    _effectSprite = SpriteEffectShader::create();
    _container->addChild(_effectSprite);
    _path = "effect/" + std::to_string(effectId);

    _frameData = ConfigManager::getInstance()->getFrameData(kEffectKind, effectId);
    if (_frameData && _frameData->FrameCount() > 0) {
        _frameCount = _frameData->FrameCount();
    } else {
        // Nothing to play (no record, or a record without frames).
        _frameData = nullptr;
        _frameCount = 1;
        _ended = true;
    }
    if (duration >= 1) {
        _duration = duration;
        // Whole-number division: 100 ms over 8 frames gives 12 ms each, and the 4 ms left over
        // stay on the last frame through the clamp in onRender().
        _frameDuration = static_cast<float>(duration / static_cast<int>(_frameCount));
    } else {
        _frameDuration = kDefaultFrameMs;
        _duration = static_cast<int>(_frameCount) * static_cast<int>(kDefaultFrameMs);
    }
    // 5 ms over 8 frames divides to 0, which onRender() would then divide by; at 1 ms only the
    // first frames of the loop are reached.
    if (_frameDuration <= 0)
        _frameDuration = 1; // a loop shorter than its frame count
    if (loops <= 0)
        _loopForever = true;
}

namespace {

void (*s_effectDeleteObserver)(SpriteThingEffect*) = nullptr;

} // namespace

void SpriteThingEffect::setDeleteObserver(void (*observer)(SpriteThingEffect* effect))
{
    s_effectDeleteObserver = observer;
}

SpriteThingEffect::~SpriteThingEffect()
{
    // The observer runs before detach(), so it is told while the object's members are still
    // intact.
    if (s_effectDeleteObserver) {
        s_effectDeleteObserver(this);
    }
    detach();
}

// The loop time starts here and not when the sheet arrives, so a slow load uses up part of the
// first loop. Attaching again restarts the time but doesn't request the sheet a second time.
void SpriteThingEffect::attach(Node* parent)
{
    if (_ended || !_container || !parent)
        return;
    parent->addChild(_container);
    _startTime = now();
    _endTime = _startTime + _duration;
    if (_texture || _pendingDownload || _textureRequested)
        return;
    const std::string image = _path + ".png";
    MapDownloads* downloads = MapDownloads::get();
    if (downloads->getDownLoaderState(image) >= MapDownloads::kPresent) {
        setTexture();
        return;
    }
    // The callback captures this, so the listener is kept in _pendingDownload for detach() to
    // cancel before the effect goes away.
    MapDownloadListener* event = downloads->requestAddWithCallBack(image, false, [this](const std::string&) {
        setTexture();
        if (_pendingLoad || _textureApplied)
            cancelDownload();
    });
    if (event) {
        event->retain();
        event->setArmed(true);
        _pendingDownload = event;
    }
}

void SpriteThingEffect::setTexture()
{
    if (_ended)
        return;
    _textureRequested = true;
    LoadEvent* event = CacheMgr::getInstance()->addImageAsync(
        _path + ".png", [this](Texture2D* texture) { onTextureLoaded(texture); }, false);
    if (event) {
        event->retain();
        event->setArmed(true);
        _pendingLoad = event;
    }
}

// Runs with null when the load failed: no texture counts as applied, so onRender() keeps returning
// early, and the sheet's download state is set back to 0.
void SpriteThingEffect::onTextureLoaded(Texture2D* texture)
{
    if (_effectSprite && texture)
        _effectSprite->setTexture(texture);
    _texture = texture;
    _textureApplied = texture != nullptr;
    cancelLoad();
    if (!texture)
        MapDownloads::get()->setDownLoadState(_path + ".png", 0);
}

void SpriteThingEffect::cancelLoad()
{
    if (_pendingLoad) {
        _pendingLoad->setArmed(false);
        _pendingLoad->release();
        _pendingLoad = nullptr;
    }
}

void SpriteThingEffect::cancelDownload()
{
    if (_pendingDownload) {
        _pendingDownload->setArmed(false);
        _pendingDownload->release();
        _pendingDownload = nullptr;
    }
}

// Can run twice, as the destructor calls it again after an explicit detach(): the pointers are
// nulled, so the second call finds nothing to release.
void SpriteThingEffect::detach()
{
    cancelLoad();
    cancelDownload();
    if (_container) {
        if (_container->getParent())
            _container->removeFromParent();
        _container->release();
    }
    _container = nullptr;
    _effectSprite = nullptr;
    _textureApplied = false;
}

void SpriteThingEffect::onRender()
{
    if (_ended || !_textureApplied || !_textureRequested || !_container || !_container->isVisible())
        return;
    const double t = now();
    // At most one loop is closed per call. With _loops at 2 the first end leaves 1 and plays on;
    // the second finds 1 and ends the effect.
    if (t >= _endTime) {
        const int before = _loops;
        _loops -= 1;
        if (!_loopForever && before < 2) {
            _ended = true;
            return;
        }
        // The next loop starts at the planned end and not at t, so late calls don't stretch the
        // total running time.
        _startTime = _endTime;
        _endTime += _duration;
    }
    const double elapsed = t < _startTime ? 0.0 : t - _startTime;
    int f = static_cast<int>(elapsed / _frameDuration);
    // A late call or the division remainder can give an index past the table; it holds the last
    // frame.
    if (f < 0 || f >= static_cast<int>(_frameCount))
        f = static_cast<int>(_frameCount) - 1;
    _curFrame = f;

    const int dirCount = _frameData->DirCount();
    int d = _direction;
    bool mirrored = false;
    if (dirCount == 1) {
        d = 0;
    } else if (d >= dirCount && d >= 5 && d <= 7) {
        // Sheets with five directions reuse rows 3 to 1 for directions 5 to 7, flipped: direction
        // 6 reads row 2 mirrored.
        d = 8 - d;
        mirrored = true;
    }
    const int sx = _frameData->GetValue(d, f, 0);
    const int sy = _frameData->GetValue(d, f, 1);
    const int w = _frameData->GetValue(d, f, 2);
    const int h = _frameData->GetValue(d, f, 3);
    const int ox = _frameData->GetValue(d, f, 4);
    const int oy = _frameData->GetValue(d, f, 5);
    const bool rotated = _frameData->GetValue(d, f, 6) == 2;
    // A frame marked 2 lies turned in the sheet, so its width and height swap in the rectangle and
    // the sprite is turned back by 90 degrees below.
    _effectSprite->setTextureRect(rotated ? Rect(sx, sy, h, w) : Rect(sx, sy, w, h));
    _effectSprite->setFlippedX(mirrored);

    // With a centred anchor the left edge lands at 25 + ox, or mirrored the right edge at 25 - ox.
    // For ox 10 and w 40 that puts the centre at 55 or -5.
    const float x = mirrored ? 25.0f - ox - w * 0.5f : 25.0f + ox + w * 0.5f;
    // The anchor's height is taken out again, so the top edge of an unrotated frame is at -oy - 17
    // whatever anchor was set.
    const float y = -oy - ((1.0f - _effectSprite->getAnchorPoint().y) * h + 17.0f);
    _effectSprite->setRotation(rotated ? (mirrored ? 90.0f : -90.0f) : static_cast<float>(_rotation));
    _effectSprite->setPosition(Vec2(x, y) + _offset);

    // -1 means no fixed order: things lower on the screen then get a higher order and cover those
    // behind them.
    if (_zOrder != -1) {
        _container->setLocalZOrder(_zOrder);
    } else if (WorldMap* map = effectCurrentMap()) {
        const float pixesHeight = map->logicPos2PixesPos(0, 0).y;
        _container->setLocalZOrder(static_cast<int>(pixesHeight - _container->getPositionY()));
    }

    if (LuaObjectBridge::isLuaEventListener(kFrameListener))
        LuaObjectBridge::doLuaByIOS3Int(LuaObjectBridge::getLuaEventListener(kFrameListener).c_str(), _effectId,
                                        _effectSprite, "cc.Sprite", _curFrame, static_cast<int>(_frameCount), 0);
}

void SpriteThingEffect::setThingRotate(int degrees)
{
    if (_container)
        _container->setRotation(static_cast<float>(degrees));
}

void SpriteThingEffect::setEffectRotate(int degrees)
{
    if (!_effectSprite)
        return;
    _rotation = degrees;
    _effectSprite->setRotation(static_cast<float>(degrees));
}

void SpriteThingEffect::setEffectAnchor(const Vec2& anchor)
{
    if (_effectSprite)
        _effectSprite->setAnchorPoint(anchor);
}

void SpriteThingEffect::setMapPosition(int, int x, int y)
{
    WorldMap* map = effectCurrentMap();
    if (map && _container)
        _container->setPosition(map->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y)));
}

// Changes the count but not _ended, so an effect that has finished isn't restarted. With 0 the
// running loop is the last.
void SpriteThingEffect::changeLoopCount(int loops)
{
    _loops = loops;
    _loopForever = loops < 0;
}

void SpriteThingEffect::addOnceCount()
{
    if (_loops >= 0)
        _loopForever = false;
    _loops += 1;
}

void SpriteThingEffect::setBlendFunc(const BlendFunc& blend)
{
    if (_effectSprite)
        _effectSprite->setBlendFunc(blend);
}

void SpriteThingEffect::showOrHide(bool show)
{
    if (_container)
        _container->setVisible(show);
}

Node* SpriteThingEffect::getSprite() const
{
    return _container;
}

} // namespace e2d
