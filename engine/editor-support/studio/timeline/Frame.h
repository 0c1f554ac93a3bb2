#pragma once
// One key of a timeline: at its frame index it sets one property of one node,
// and while the playhead lies between it and the next key it may interpolate
// that property towards the next key's value. The timeline that holds a frame
// decides when it is entered and how far the playhead has moved; a frame acts
// on nothing until the timeline gives it a node. Main thread only.

#include "base/Ref.h"

#include <vector>

namespace e2d {
class Node;
}

namespace studio {
namespace timeline {

class Timeline;
class ActionTimeline;

class Frame : public e2d::Ref {
public:
    ~Frame() override = default;

    virtual void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    virtual unsigned int getFrameIndex() const { return _frameIndex; }

    // Set by the timeline when the frame is added; not retained.
    virtual void setTimeline(Timeline* timeline) { _timeline = timeline; }
    virtual Timeline* getTimeline() const { return _timeline; }

    // Set by the timeline when its action binds a target; not retained.
    virtual void setNode(e2d::Node* node) { _node = node; }
    virtual e2d::Node* getNode() const { return _node; }

    virtual void setTween(bool tween) { _tween = tween; }
    virtual bool isTween() const { return _tween; }

    // A curve number of tweenfunc::TweenType; -1 is a custom curve shaped by
    // the easing parameters (x, y pairs of its control points).
    virtual void setTweenType(const int& tweenType) { _tweenType = tweenType; }
    virtual int getTweenType() const { return _tweenType; }
    virtual void setEasingParams(const std::vector<float>& easingParams) { _easingParams = easingParams; }
    virtual const std::vector<float>& getEasingParams() const { return _easingParams; }

    // True for keys the timeline enters even when a step jumps over them.
    virtual bool isEnterWhenPassed() const { return _enterWhenPassed; }

    // The playhead reached this key. nextFrame is the key after it (the frame
    // itself at or past the last key); currentFrameIndex is where the
    // playhead is.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) = 0;
    // Every step while this key is current; percent is the linear progress
    // towards the next key, in [0, 1).
    virtual void apply(float percent);
    // An autoreleased frame of the same kind and values, without timeline,
    // node or interpolation state.
    virtual Frame* clone() const = 0;

protected:
    Frame() = default;

    virtual void applyInterpolated(float /*percent*/) {}
    virtual float easedPercent(float percent) const;
    virtual void raiseFrameEvent();
    virtual void copyFrameProperties(const Frame* frame);

    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _enterWhenPassed = false;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    Timeline* _timeline = nullptr;
    e2d::Node* _node = nullptr;
};

} // namespace timeline
} // namespace studio
