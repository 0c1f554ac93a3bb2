#pragma once
// The action that plays a layout's key-frame animation on its node tree. Run
// on the tree's root, it binds each timeline to the node whose extension data
// carries the timeline's action tag. Every step turns elapsed time (frames of
// 1/60 s scaled by the time speed) into a frame index and moves every
// timeline to it. It also keeps named frame ranges with end callbacks,
// per-frame callbacks, a frame-event listener and a last-frame listener.
// isDone is always false: the action stays on its target until removed, and
// stop only pauses it. Main thread only; listeners and callbacks run inside
// step, callbacks from a copy so that they may change the callbacks.

#include "2d/actions/Action.h"
#include "2d/core/PlayableProtocol.h"
#include "base/Vector.h"
#include "editor-support/studio/timeline/AnimationInfo.h"

#include <functional>
#include <map>
#include <string>

namespace studio {
namespace timeline {

class Frame;
class Timeline;

class ActionTimeline : public e2d::Action, public e2d::PlayableProtocol {
public:
    static ActionTimeline* create();

    ~ActionTimeline() override;

    // Action
    ActionTimeline* clone() const override;
    // No reverse.
    ActionTimeline* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(e2d::Node* target) override;
    void step(float dt) override;

    // Plays the named range; nothing for an unknown name.
    virtual void play(const std::string& animationName, bool loop);
    virtual bool init();

    // start .. duration, looping.
    virtual void gotoFrameAndPlay(int startIndex);
    // start .. duration.
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // The end of the range stays as it was.
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause();
    virtual void resume();
    virtual bool isPlaying() const { return _playing; }

    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    // Only inside the range being played; no key is entered until the next
    // step.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }

    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const e2d::Vector<Timeline*>& getTimelines() const { return _timelines; }

    // The first info of a name wins; its end callback becomes a callback of
    // its end frame, keyed by the name.
    virtual void addAnimationInfo(const AnimationInfo& animationInfo);
    virtual void removeAnimationInfo(const std::string& animationName);
    virtual bool IsAnimationInfoExists(const std::string& animationName) const;
    // The info of that name, or an empty info (no name, range 0 .. 0).
    virtual AnimationInfo getAnimationInfo(const std::string& animationName) const;
    virtual void setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func);

    // Callbacks run when a step lands on a frame; a key replaces the callback
    // stored under it for that frame. Empty callbacks are ignored.
    virtual void addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func);
    virtual void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
    virtual void removeFrameEndCallFuncs(int frameIndex);
    virtual void clearFrameEndCallFuncs();

    // Plays from frame 0 to the duration, looping (also as a playable).
    void start() override;
    // Pauses (also as a playable).
    void stop() override;

    void setFrameEventCallFunc(std::function<void(Frame*)> listener);
    void clearFrameEventCallFunc();
    void setLastFrameCallFunc(std::function<void()> listener);
    void clearLastFrameCallFunc();

    // Called by event frames.
    virtual void dispatchFrameEvent(Frame* frame);

protected:
    ActionTimeline() = default;

    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);
    virtual void runFrameEndCallbacks(int frameIndex);

    std::map<int, e2d::Vector<Timeline*>> _timelinesByTag;
    e2d::Vector<Timeline*> _timelines;
    int _duration = 0;
    double _time = 0.0;
    float _timeSpeed = 1.0f;
    float _frameInterval = 1.0f / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;
    std::function<void(Frame*)> _frameEventListener;
    std::function<void()> _lastFrameListener;
    std::map<std::string, AnimationInfo> _animationInfos;
    std::map<int, std::map<std::string, std::function<void()>>> _frameEndCallbacks;
};

} // namespace timeline
} // namespace studio
