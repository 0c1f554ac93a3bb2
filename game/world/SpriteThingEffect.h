#pragma once
// A short frame animation that is not an avatar: a mount under a rider, a
// trap or warning effect, an effect the scripts place on the map or on a
// sprite. It plays the sheet "effect/<id>.png" with the frame records of
// config type 5 for a number of loops (0 or less: without end) in one of
// eight directions, fetching and loading the sheet on demand. The frame is
// derived from the clock on every onRender, not counted. The owner places
// getSprite() and polls isEnd(). Main thread only.

#include "math/Vec2.h"
#include "renderer/VertexTypes.h"

#include <cstdint>
#include <string>

namespace e2d {

class FrameData;
class LoadEvent;
class MapDownloadListener;
class MsgClock;
class Node;
class Sprite;
class Texture2D;

class SpriteThingEffect {
public:
    static constexpr int kEffectKind = 5;
    static constexpr int kFrameListener = 42;
    static constexpr float kDefaultFrameMs = 40.0f;

    // The clock every effect reads; null restores the process clock.
    static void setClock(MsgClock* clock);

    // Told of every effect about to be deleted (the scripts forget values
    // that still name it); null, the default, tells no one.
    static void setDeleteObserver(void (*observer)(SpriteThingEffect* effect));

    // duration: milliseconds of one loop, below 1 for 40 ms per frame.
    SpriteThingEffect(int effectId, int direction = 0, int loops = 1, int duration = 0);
    virtual ~SpriteThingEffect();
    SpriteThingEffect(const SpriteThingEffect&) = delete;
    SpriteThingEffect& operator=(const SpriteThingEffect&) = delete;

    virtual void onRender();
    virtual void attach(Node* parent);
    // Cancels pending loads and drops the nodes; the effect is then only
    // deleted.
    virtual void detach();
    virtual bool isEnd() const { return _ended; }
    virtual void setThingRotate(int degrees);
    virtual void setEffectRotate(int degrees);
    virtual void setEffectOffset(const Vec2& offset) { _offset = offset; }
    virtual void setEffectAnchor(const Vec2& anchor);

    void setMapPosition(int unused, int x, int y);
    void changeLoopCount(int loops);
    void addOnceCount();
    void setTexture();
    void setDirection(int direction) { _direction = direction; }
    void setLocalZOrder(int z) { _zOrder = z; }
    void setBlendFunc(const BlendFunc& blend);
    void showOrHide(bool show);
    Node* getSprite() const;
    int getLoopCount() const { return _loops; }

    int getCurFrame() const { return _curFrame; }
    uint32_t getFrameCount() const { return _frameCount; }
    float getFrameDuration() const { return _frameDuration; }
    int getDuration() const { return _duration; }
    Sprite* getEffectSprite() const { return _effectSprite; }

private:
    void onTextureLoaded(Texture2D* texture);
    void cancelLoad();
    void cancelDownload();
    static double now();

    int _effectId;
    int _rotation = 0;
    int _curFrame = 0;
    int _zOrder = -1;
    bool _ended = false;
    uint32_t _frameCount = 1;
    bool _textureApplied = false;
    double _startTime = 0;
    double _endTime = 0;
    float _frameDuration = kDefaultFrameMs;
    int _duration = 0;
    FrameData* _frameData = nullptr;
    Sprite* _container = nullptr;
    Sprite* _effectSprite = nullptr;
    Texture2D* _texture = nullptr;
    Vec2 _offset;
    int _direction;
    int _loops;
    bool _loopForever = false;
    bool _textureRequested = false;
    std::string _path;
    LoadEvent* _pendingLoad = nullptr;
    MapDownloadListener* _pendingDownload = nullptr;
};

} // namespace e2d
