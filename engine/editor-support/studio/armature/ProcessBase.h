#pragma once
// The play clock of the armature runtime: elapsed seconds become a
// fractional frame position inside the stretch of frames being played (the
// blend-in first, then one pass). What happens when a stretch ends is the
// subclass's afterStep; progress is left at 1 or more until it has looked.

#include "base/Ref.h"

#include <cstdint>

namespace studio {

enum AnimationLoopState {
    // Nothing to step through: the first pose is kept.
    LOOP_SINGLE_FRAME = -4,
    // Blending in from the previous pose; negative states are blend-ins.
    LOOP_ENTER_ONCE = -3,
    LOOP_ENTER_REPEAT = -2,
    LOOP_REPEAT = 0,
    // Before the first play; behaves as looping.
    LOOP_INITIAL = 1,
    LOOP_ONCE = 2,
};

class ProcessBase : public e2d::Ref {
public:
    ProcessBase() = default;
    ~ProcessBase() override = default;

    // Starts a stretch of blendInFrames; passLength and loop are the
    // subclass's to keep.
    virtual void play(int blendInFrames, int passLength, int loop, int easing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // Steps longer than a second are dropped.
    virtual void update(float dt);
    // progress × (frameCount − 1), truncated; also stored.
    virtual int getCurrentFrameIndex();

    virtual void setClockScale(float scale) { _clockScale = scale; }
    virtual float getClockScale() const { return _clockScale; }
    virtual void setPaused(bool paused) { _paused = paused; }
    virtual bool isPaused() const { return _paused; }
    virtual void setComplete(bool complete) { _complete = complete; }
    virtual bool isComplete() const { return _complete; }
    virtual void setPlaying(bool playing) { _playing = playing; }
    virtual bool isPlaying() const { return _playing; }
    virtual float getProgress() const { return _progress; }
    virtual int getFrameCount() const { return _frameCount; }

    // Leaves the blend-in (if any) and records frameIndex as reached.
    virtual void jumpToFrame(int frameIndex);
    // Called at the end of every effective update.
    virtual void afterStep() {}

protected:
    float _clockScale = 1.0f;
    bool _paused = true;
    bool _complete = true;
    bool _playing = false;
    float _progress = 0.0f;
    int _frameCount = 0;
    int _loopState = LOOP_INITIAL;
    int _easing = 0;
    // Seconds per frame.
    float _frameInterval = 1.0f / 60.0f;
    int _passLength = 0;
    float _currentFrame = 0.0f;
    int _reachedFrameIndex = 0;
    int _stretchLength = 0;
};

} // namespace studio
