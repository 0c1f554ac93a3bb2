/*
 * Plays keyframe timelines on a node tree, as an action driven by elapsed time. startWithTarget
 * binds the timelines to the nodes that carry their action tag; from then on step adds scaled time
 * to _time, turns it into a frame index and passes that to the timelines, then to the callbacks
 * registered for the frame. _time and _currentFrame describe the same position, so the jump
 * methods set both together. Named animations are frame ranges whose end callbacks share one
 * per-frame table with callbacks added directly.
 */
#include "editor-support/studio/timeline/ActionTimeline.h"

#include "2d/core/Node.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/timeline/Frame.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <cmath>
#include <limits>
#include <new>

namespace studio {
namespace timeline {

namespace {

// Frame indices from elapsed time; times beyond the int range (absurd speeds
// set by scripts) are held at its ends instead of overflowing.
int frameAt(double time, float frameInterval)
{
    const double frames = time / static_cast<double>(frameInterval);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here instead of reaching the cast. In range, the cast drops the fraction: 4.2 frames give
    // frame 4.
    if (!(frames > static_cast<double>(std::numeric_limits<int>::min()))) {
        return std::numeric_limits<int>::min();
    }
    if (frames >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(frames);
}

// Walks the tree from the node down. A node without extension data or without a matching timeline
// is passed over, but its children are still visited. The loops run over copies, so changes to the
// lists during setNode do not disturb them.
void bindTimelines(e2d::Node* node, std::map<int, e2d::Vector<Timeline*>>& timelinesByTag)
{
    auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
    if (data) {
        auto found = timelinesByTag.find(data->getActionTag());
        if (found != timelinesByTag.end()) {
            const e2d::Vector<Timeline*> timelines = found->second;
            for (Timeline* timeline : timelines) {
                timeline->setNode(node);
            }
        }
    }
    const e2d::Vector<e2d::Node*> children = node->getChildren();
    for (e2d::Node* child : children) {
        bindTimelines(child, timelinesByTag);
    }
}

} // namespace

ActionTimeline* ActionTimeline::create()
{
    auto* action = new (std::nothrow) ActionTimeline();
    if (action && action->init()) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

ActionTimeline::~ActionTimeline()
{
    // A timeline can outlive this action when something else retains it, so its back pointer is
    // cleared. One that has since been added to another action points there and is left alone.
    for (Timeline* timeline : _timelines) {
        if (timeline->getActionTimeline() == this) {
            timeline->setActionTimeline(nullptr);
        }
    }
}

bool ActionTimeline::init()
{
    return true;
}

// An unknown name is ignored, and whatever is playing goes on.
void ActionTimeline::play(const std::string& animationName, bool loop)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    gotoFrameAndPlay(found->second.startIndex, found->second.endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex)
{
    gotoFrameAndPlay(startIndex, true);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop)
{
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

// The other overloads end up here. The time is derived from the frame so that the next step
// measures from this position, and gotoFrame shows the frame at once, without running frame end
// callbacks.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop)
{
    _startFrame = startIndex;
    _endFrame = endIndex;
    _currentFrame = currentFrameIndex;
    _loop = loop;
    _time = static_cast<double>(_frameInterval * static_cast<float>(_currentFrame));
    resume();
    gotoFrame(_currentFrame);
}

// Moves the start of the range as well but leaves _endFrame, so a later resume plays on to the
// earlier end and a loop returns to this frame.
void ActionTimeline::gotoFrameAndPause(int startIndex)
{
    _startFrame = startIndex;
    _currentFrame = startIndex;
    _time = static_cast<double>(_frameInterval * static_cast<float>(_currentFrame));
    pause();
    gotoFrame(_currentFrame);
}

void ActionTimeline::pause()
{
    _playing = false;
}

void ActionTimeline::resume()
{
    _playing = true;
}

void ActionTimeline::start()
{
    gotoFrameAndPlay(0);
}

void ActionTimeline::stop()
{
    pause();
}

// A frame outside the playing range is ignored. Only the position changes; the nodes follow when a
// later step moves on to another frame.
void ActionTimeline::setCurrentFrame(int frameIndex)
{
    if (frameIndex >= _startFrame && frameIndex <= _endFrame) {
        _currentFrame = frameIndex;
        _time = static_cast<double>(_frameInterval * static_cast<float>(_currentFrame));
    }
}

// Copies the settings, the timelines and the named animations with their end callbacks. The
// playing position, the frame event and last frame listeners and callbacks added directly by frame
// are not carried over.
ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* action = ActionTimeline::create();
    if (!action) {
        return nullptr;
    }
    action->setDuration(_duration);
    action->setTimeSpeed(_timeSpeed);
    for (const auto& entry : _timelinesByTag) {
        for (const Timeline* timeline : entry.second) {
            if (Timeline* copy = timeline->clone()) {
                action->addTimeline(copy);
            }
        }
    }
    for (const auto& entry : _animationInfos) {
        action->addAnimationInfo(entry.second);
    }
    return action;
}

void ActionTimeline::step(float dt)
{
    if (!_playing || _timelinesByTag.empty() || _duration == 0) {
        return;
    }

    _time += static_cast<double>(dt * _timeSpeed);
    const float passed =
        static_cast<float>(_time - static_cast<double>(_frameInterval * static_cast<float>(_currentFrame)));
    // Nothing happens until a whole interval has passed since the current frame. With an interval
    // of 0.1 and frame 3, time 0.35 returns here and 0.45 goes on to frame 4. The absolute value
    // lets a negative speed step backwards.
    if (std::fabs(passed) < _frameInterval) {
        return;
    }

    const float endOffset =
        static_cast<float>(_time - static_cast<double>(_frameInterval * static_cast<float>(_endFrame)));
    // The end frame is held for its full interval before playback ends: with end frame 10 and
    // interval 0.1, time 1.05 still shows frame 10 and calls the last frame listener. If a step
    // spans several frames, only the callbacks of the frame it lands on run.
    if (endOffset < _frameInterval) {
        _currentFrame = frameAt(_time, _frameInterval);
        stepToFrame(_currentFrame);
        runFrameEndCallbacks(_currentFrame);
        if (endOffset >= 0.0f && _lastFrameListener) {
            _lastFrameListener();
        }
        return;
    }

    _playing = _loop;
    if (_loop) {
        // Restarting resets _time to the start frame, so any time beyond the end is dropped rather
        // than carried into the next round.
        gotoFrameAndPlay(_startFrame, _endFrame, true);
        return;
    }
    _time = static_cast<double>(_frameInterval * static_cast<float>(_endFrame));
    // If the end frame was already shown, its callbacks and the listener have run, and returning
    // here avoids a second call. Otherwise the step jumped past the end, and the end frame is
    // applied below.
    if (_currentFrame == _endFrame) {
        return;
    }
    _currentFrame = _endFrame;
    stepToFrame(_currentFrame);
    runFrameEndCallbacks(_currentFrame);
    if (_lastFrameListener) {
        _lastFrameListener();
    }
}

// The base call comes first because it sets the target, without which gotoFrame does nothing.
void ActionTimeline::startWithTarget(e2d::Node* target)
{
    e2d::Action::startWithTarget(target);
    if (!target) {
        return;
    }
    setTag(target->getTag());
    bindTimelines(target, _timelinesByTag);
}

// The same timeline is held in two lists, a flat one for stepping and one by tag for binding,
// which must stay in step. The tag is read now and again on removal, so it must not change while
// the timeline is held here.
void ActionTimeline::addTimeline(Timeline* timeline)
{
    if (!timeline) {
        return;
    }
    e2d::Vector<Timeline*>& tagged = _timelinesByTag[timeline->getActionTag()];
    if (tagged.getIndex(timeline) >= 0) {
        return;
    }
    _timelines.pushBack(timeline);
    tagged.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline)
{
    if (!timeline) {
        return;
    }
    auto found = _timelinesByTag.find(timeline->getActionTag());
    if (found == _timelinesByTag.end() || found->second.getIndex(timeline) < 0) {
        return;
    }
    // Held while it leaves both lists.
    timeline->retain();
    timeline->setActionTimeline(nullptr);
    found->second.eraseObject(timeline);
    _timelines.eraseObject(timeline);
    timeline->release();
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo)
{
    // The first animation of a name wins; remove it before adding a changed one.
    if (_animationInfos.count(animationInfo.name) != 0) {
        return;
    }
    _animationInfos[animationInfo.name] = animationInfo;
    addFrameEndCallFunc(animationInfo.endIndex, animationInfo.name, animationInfo.endCallback);
}

void ActionTimeline::removeAnimationInfo(const std::string& animationName)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    // The entry supplies the end frame under which the callback is filed, so it is erased last.
    removeFrameEndCallFunc(found->second.endIndex, animationName);
    _animationInfos.erase(found);
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) const
{
    return _animationInfos.count(animationName) != 0;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const
{
    auto found = _animationInfos.find(animationName);
    return found == _animationInfos.end() ? AnimationInfo() : found->second;
}

void ActionTimeline::setAnimationEndCallFunc(const std::string& animationName, std::function<void()> func)
{
    auto found = _animationInfos.find(animationName);
    if (found == _animationInfos.end()) {
        return;
    }
    // Kept in the animation info as well as in the frame table, so that a clone gets it too.
    found->second.endCallback = func;
    addFrameEndCallFunc(found->second.endIndex, animationName, std::move(func));
}

void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func)
{
    if (!func) {
        return;
    }
    // Keys are unique within a frame: adding under the same frame and key replaces the earlier
    // callback.
    _frameEndCallbacks[frameIndex][funcKey] = std::move(func);
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey)
{
    auto found = _frameEndCallbacks.find(frameIndex);
    if (found == _frameEndCallbacks.end()) {
        return;
    }
    found->second.erase(funcKey);
    if (found->second.empty()) {
        _frameEndCallbacks.erase(found);
    }
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex)
{
    _frameEndCallbacks.erase(frameIndex);
}

void ActionTimeline::clearFrameEndCallFuncs()
{
    // Empties the frame table only; the animation infos keep their end callbacks, which a clone
    // registers again.
    _frameEndCallbacks.clear();
}

void ActionTimeline::setFrameEventCallFunc(std::function<void(Frame*)> listener)
{
    _frameEventListener = std::move(listener);
}

void ActionTimeline::clearFrameEventCallFunc()
{
    _frameEventListener = nullptr;
}

void ActionTimeline::setLastFrameCallFunc(std::function<void()> listener)
{
    _lastFrameListener = std::move(listener);
}

void ActionTimeline::clearLastFrameCallFunc()
{
    _lastFrameListener = nullptr;
}

void ActionTimeline::dispatchFrameEvent(Frame* frame)
{
    if (_frameEventListener) {
        _frameEventListener(frame);
    }
}

void ActionTimeline::gotoFrame(int frameIndex)
{
    // Before the action has a target, a jump only records the position and leaves the timelines
    // alone.
    if (!_target) {
        return;
    }
    const e2d::Vector<Timeline*> timelines = _timelines;
    for (Timeline* timeline : timelines) {
        timeline->gotoFrame(frameIndex);
    }
}

void ActionTimeline::stepToFrame(int frameIndex)
{
    const e2d::Vector<Timeline*> timelines = _timelines;
    for (Timeline* timeline : timelines) {
        timeline->stepToFrame(frameIndex);
    }
}

void ActionTimeline::runFrameEndCallbacks(int frameIndex)
{
    auto found = _frameEndCallbacks.find(frameIndex);
    if (found == _frameEndCallbacks.end()) {
        return;
    }
    // Runs over a copy, so a callback may add or remove callbacks, itself included. One removed
    // during the run is still called this time. The order is that of the keys, not of adding.
    const std::map<std::string, std::function<void()>> callbacks = found->second;
    for (const auto& entry : callbacks) {
        entry.second();
    }
}

} // namespace timeline
} // namespace studio
