#pragma once
// A trap on the map (entity type 506). Once placed it may play one or two
// warning effects, then fires once: its front and back effects on its own
// cell, or on every walkable cell of a beam in its direction. It owns no
// nodes: every picture is a frame effect kept and drawn by SpriteManager;
// the trap removes them again when detached. The scripts set its effects
// and range after creating it. Main thread only.

#include "world/SpriteBase.h"

#include <vector>

namespace e2d {

class SpriteThingEffect;

class SpriteTrap : public SpriteBase {
public:
    enum State : int { kDetached = -1, kWarning = 0, kReady = 1, kFired = 2 };
    enum RangeKind : int { kOwnCell = 0, kBeam = 1 };
    // Attribute: 1 plays the warning stages before firing.
    static constexpr int kKeyWarning = 55;
    static constexpr int kFrontZOrder = 10000;
    static constexpr int kBackZOrder = -10000;
    // A loop count of 1 plays this many loops: practically without end.
    static constexpr int kEndlessLoops = 10000000;
    // Beams are cut to this many cells in length and width.
    static constexpr int kMaxReach = 32;
    // Opacity of beam effects on semi-transparent cells, like the sprites
    // standing there.
    static constexpr uint8_t kSeeThroughOpacity = 128;

    explicit SpriteTrap(SvrerData* data);
    ~SpriteTrap() override;

    void onRender() override;
    void attach(Node* layer) override;
    void detach() override;

    void initTrapEffects(int warnId1, int warnId2, int frontId, int backId, int frontLoops, int backLoops);
    void initTrapRange(int kind, int radius, int width);
    // SpriteManager deleted every frame effect at once: drop the pointers.
    void forgetEffects();

    int getState() const { return _state; }
    int getDirection() const { return _direction; }
    const std::vector<SpriteThingEffect*>& getTrapEffects() const { return _effects; }
    SpriteThingEffect* getWarnEffect(int stage) const { return stage == 1 ? _warnEffect1 : _warnEffect2; }

private:
    // Plays a warning stage; true while it still runs.
    bool warn(int& warnId, SpriteThingEffect*& warnEffect);
    void fire();
    void fireBeam();
    void createTrapEffect(int x, int y, int effectId, int loops, int z, bool seeThrough);

    std::vector<SpriteThingEffect*> _effects;
    SpriteThingEffect* _warnEffect1 = nullptr;
    SpriteThingEffect* _warnEffect2 = nullptr;
    int _direction = 0;
    int _rangeKind = 0;
    int _rangeRadius = 0;
    int _rangeWidth = 0;
    int _state = 0;
    int _warnId1 = 0;
    int _warnId2 = 0;
    int _frontId = 0;
    int _backId = 0;
    int _frontLoops = 0;
    int _backLoops = 0;
    int _cellX = 0;
    int _cellY = 0;
};

} // namespace e2d
