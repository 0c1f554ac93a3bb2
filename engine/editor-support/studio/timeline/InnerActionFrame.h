#pragma once
// A key that drives the action timeline a nested node runs under its own
// tag: pause it on one frame, or play a range of it (looping or not), the
// range given by indices or by the name of one of its animations. The range
// is cut to the frames the outer timeline has left.

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace studio {
namespace timeline {

enum InnerActionType : int {
    LoopAction = 0,
    NoLoopAction = 1,
    SingleFrame = 2,
};

class InnerActionFrame : public Frame {
public:
    // The animation name that stands for the inner action's whole length.
    static constexpr const char* AnimationAllName = "-- ALL --";

    static InnerActionFrame* create();

    void setInnerActionType(InnerActionType type) { _innerActionType = type; }
    InnerActionType getInnerActionType() const { return _innerActionType; }

    // Stored only while the key does not play by name.
    void setStartFrameIndex(int frameIndex);
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int frameIndex);
    int getEndFrameIndex() const { return _endFrameIndex; }
    // Stored only while the key plays by name: set that first.
    void setAnimationName(const std::string& animationName);
    void setEnterWithName(bool isEnterWithName) { _enterWithName = isEnterWithName; }

    void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    InnerActionFrame() = default;

    InnerActionType _innerActionType = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

} // namespace timeline
} // namespace studio
