/*
 * Controls the ActionTimeline running on the key's node: on entry it either pauses that action on
 * one frame or resolves a start and end, shortens the range to fit the outer timeline, and plays
 * it. Whether the range comes from indices or a name depends on a flag that also decides which
 * setters take effect.
 */
#include "editor-support/studio/timeline/InnerActionFrame.h"

#include "2d/core/Node.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <algorithm>
#include <limits>
#include <new>

namespace studio {
namespace timeline {

InnerActionFrame* InnerActionFrame::create()
{
    auto* frame = new (std::nothrow) InnerActionFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void InnerActionFrame::setStartFrameIndex(int frameIndex)
{
    if (!_enterWithName) {
        _startFrameIndex = frameIndex;
    }
}

void InnerActionFrame::setEndFrameIndex(int frameIndex)
{
    if (!_enterWithName) {
        _endFrameIndex = frameIndex;
    }
}

void InnerActionFrame::setAnimationName(const std::string& animationName)
{
    if (_enterWithName) {
        _animationName = animationName;
    }
}

void InnerActionFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    if (!_node) {
        return;
    }
    // The inner action is looked up by the node's own tag; if none is found, or it is not an
    // ActionTimeline, the key does nothing.
    auto* inner = dynamic_cast<ActionTimeline*>(_node->getActionByTag(_node->getTag()));
    if (!inner) {
        return;
    }
    if (_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }

    int start = _startFrameIndex;
    int end = _endFrameIndex;
    // A name the inner action does not know leaves start and end at the stored indices.
    if (_enterWithName) {
        if (_animationName == AnimationAllName) {
            start = 0;
            end = inner->getDuration();
        } else if (inner->IsAnimationInfoExists(_animationName)) {
            const AnimationInfo info = inner->getAnimationInfo(_animationName);
            start = info.startIndex;
            end = info.endIndex;
        }
    }
    // The inner range may not outlast what the outer timeline has left.
    const ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    const int outerDuration = outer ? outer->getDuration() : 0;
    // Wide arithmetic: the indices come from files.
    const long long rest = static_cast<long long>(start) + outerDuration - end - static_cast<long long>(_frameIndex);
    // A negative rest is the overrun: range 0 to 50 entered at frame 30 of a 60-frame outer
    // timeline gives -20, so end becomes 30.
    if (rest < 0) {
        end = static_cast<int>(std::max<long long>(std::numeric_limits<int>::min(), end + rest));
    }

    if (_innerActionType == LoopAction) {
        inner->gotoFrameAndPlay(start, end, true);
    } else if (_innerActionType == NoLoopAction) {
        inner->gotoFrameAndPlay(start, end, false);
    }
}

Frame* InnerActionFrame::clone() const
{
    InnerActionFrame* frame = InnerActionFrame::create();
    if (!frame) {
        return nullptr;
    }
    frame->setInnerActionType(_innerActionType);
    frame->setSingleFrameIndex(_singleFrameIndex);
    if (_enterWithName) {
        // The flag has to be set before the name, because setAnimationName ignores its argument
        // while the flag is off.
        frame->setEnterWithName(true);
        frame->setAnimationName(_animationName);
    } else {
        frame->setStartFrameIndex(_startFrameIndex);
        frame->setEndFrameIndex(_endFrameIndex);
    }
    frame->copyFrameProperties(this);
    return frame;
}

} // namespace timeline
} // namespace studio
