/*
 * Keeps a cursor on the current key and applies that key for a given frame. gotoFrame places the
 * cursor by search and stepToFrame by walking; applyCurrentFrame then turns the frame index into a
 * fraction of the segment. Placing comes first, because it enters the key and sets the
 * _currentKeyFrameIndex and _betweenDuration that the fraction is computed from.
 */
#include "editor-support/studio/timeline/Timeline.h"

#include "editor-support/studio/timeline/Frame.h"

#include <new>

namespace studio {
namespace timeline {

Timeline* Timeline::create()
{
    auto* timeline = new (std::nothrow) Timeline();
    if (timeline) {
        timeline->autorelease();
    }
    return timeline;
}

Timeline::~Timeline()
{
    for (Frame* frame : _frames) {
        // A frame that has since been given to another timeline keeps that link.
        if (frame->getTimeline() == this) {
            frame->setTimeline(nullptr);
        }
    }
}

unsigned int Timeline::keyIndex(std::size_t position) const
{
    return _frames.at(position)->getFrameIndex();
}

void Timeline::gotoFrame(int frameIndex)
{
    if (_frames.empty()) {
        return;
    }
    seekKeyFrame(static_cast<unsigned int>(frameIndex));
    applyCurrentFrame(static_cast<unsigned int>(frameIndex));
}

void Timeline::stepToFrame(int frameIndex)
{
    if (_frames.empty()) {
        return;
    }
    advanceKeyFrame(static_cast<unsigned int>(frameIndex));
    applyCurrentFrame(static_cast<unsigned int>(frameIndex));
}

// Appends without sorting, so keys must be added in ascending frame order for the search to work.
void Timeline::addFrame(Frame* frame)
{
    if (!frame) {
        return;
    }
    _frames.pushBack(frame);
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index)
{
    if (!frame || index < 0 || static_cast<std::size_t>(index) > _frames.size()) {
        return;
    }
    _frames.insert(static_cast<std::size_t>(index), frame);
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame)
{
    if (!frame || _frames.getIndex(frame) < 0) {
        return;
    }
    if (_currentKeyFrame == frame) {
        _currentKeyFrame = nullptr;
    }
    // Done before the erase, which drops the list's reference and may free the frame.
    frame->setTimeline(nullptr);
    _frames.eraseObject(frame);
}

void Timeline::setNode(e2d::Node* node)
{
    _node = node;
    for (Frame* frame : _frames) {
        frame->setNode(node);
    }
}

// The cursor, the node and the action timeline are not carried over here. A frame whose clone is
// null is skipped by addFrame.
Timeline* Timeline::clone() const
{
    Timeline* timeline = Timeline::create();
    if (!timeline) {
        return nullptr;
    }
    timeline->setActionTag(_actionTag);
    for (const Frame* frame : _frames) {
        timeline->addFrame(frame->clone());
    }
    return timeline;
}

void Timeline::applyCurrentFrame(unsigned int frameIndex)
{
    if (!_currentKeyFrame) {
        return;
    }
    // With keys at 10 and 30, frame 15 gives (15 - 10) / 20 = 0.25. A zero duration, as on the
    // last key, gives 0 instead of a division by zero.
    const float percent = _betweenDuration == 0 ? 0.0f
                                                : static_cast<float>(frameIndex - _currentKeyFrameIndex) /
                                                      static_cast<float>(_betweenDuration);
    _currentKeyFrame->apply(percent);
}

void Timeline::seekKeyFrame(unsigned int frameIndex)
{
    const std::size_t length = _frames.size();
    const std::size_t last = length - 1;
    bool needEnter = false;
    Frame* key = nullptr;
    Frame* next = nullptr;

    // Before the first key the segment runs from 0 to that key, which serves as both ends: with
    // the key at 10, frame 4 gives 0.4. Coming back from a later frame enters the key again, as
    // its next key is now itself.
    if (frameIndex < keyIndex(0)) {
        needEnter = _currentKeyFrameIndex >= keyIndex(0);
        _fromIndex = 0;
        _toIndex = 0;
        key = next = _frames.at(0);
        _currentKeyFrameIndex = 0;
        _betweenDuration = keyIndex(0);
    } else if (frameIndex >= keyIndex(last)) {
        _fromIndex = static_cast<unsigned int>(last);
        _toIndex = 0;
        key = next = _frames.at(last);
        _currentKeyFrameIndex = keyIndex(last);
        _betweenDuration = 0;
        needEnter = key->isEnterWhenPassed();
    } else {
        // Binary search for the segment holding the frame. Keys out of order
        // (only scripts can make them) end the search at the first key.
        long low = 0;
        // For keys at 0, 10, 20, 30 and frame 25, mid is 1, low becomes 2, and then 20 <= 25 < 30
        // matches. keyIndex(m + 1) stays in range, since the last key lies after the frame and
        // fails the first comparison.
        long high = static_cast<long>(last);
        std::size_t target = 0;
        while (low <= high) {
            const long mid = (low + high) / 2;
            const auto m = static_cast<std::size_t>(mid);
            if (keyIndex(m) <= frameIndex && frameIndex < keyIndex(m + 1)) {
                target = m;
                break;
            }
            if (keyIndex(m) > frameIndex) {
                high = mid - 1;
            } else {
                low = mid + 1;
            }
        }
        _fromIndex = static_cast<unsigned int>(target);
        _toIndex = length > 1 ? static_cast<unsigned int>(target + 1) : static_cast<unsigned int>(target);
        key = _frames.at(_fromIndex);
        next = _frames.at(_toIndex);
        // Tested before _currentKeyFrameIndex is overwritten. Leaving the stretch before the first
        // key keeps the same key but gives it a new next one, so it has to be entered again.
        needEnter = target == 0 && _currentKeyFrameIndex < keyIndex(target);
        _currentKeyFrameIndex = keyIndex(target);
        _betweenDuration = next->getFrameIndex() - key->getFrameIndex();
    }

    if (needEnter || key != _currentKeyFrame) {
        _currentKeyFrame = key;
        _currentKeyFrame->onEnter(next, static_cast<int>(frameIndex));
    }
}

void Timeline::advanceKeyFrame(unsigned int frameIndex)
{
    // The current segment still holds.
    if (_currentKeyFrameIndex <= frameIndex && frameIndex - _currentKeyFrameIndex < _betweenDuration) {
        return;
    }
    const std::size_t length = _frames.size();
    const std::size_t last = length - 1;
    Frame* key = nullptr;
    Frame* next = nullptr;

    if (frameIndex < keyIndex(0)) {
        key = next = _frames.at(0);
        _currentKeyFrameIndex = 0;
        _betweenDuration = keyIndex(0);
    } else {
        if (frameIndex >= keyIndex(last)) {
            if (_currentKeyFrameIndex >= keyIndex(last)) {
                return;
            }
            // Clamped so that the walk stops on the last key: for keys 0, 10, 20 with the cursor
            // on 0, a step to 25 passes 10 and ends on 20.
            frameIndex = keyIndex(last);
        }
        // Walk forward from the key after the old one, entering in passing
        // the keys that ask for it. One lap at most: keys out of order would
        // otherwise never end the walk.
        for (std::size_t visited = 0; visited <= length; ++visited) {
            // The walk wraps from the last key to the first, so a step back to an earlier frame
            // runs through the end and starts over.
            _fromIndex = _toIndex < length ? _toIndex : 0;
            key = _frames.at(_fromIndex);
            _currentKeyFrameIndex = key->getFrameIndex();
            _toIndex = _fromIndex + 1 >= length ? 0 : _fromIndex + 1;
            next = _frames.at(_toIndex);
            const unsigned int at = key->getFrameIndex();
            if (at == frameIndex || (at < frameIndex && frameIndex < next->getFrameIndex())) {
                break;
            }
            if (key->isEnterWhenPassed()) {
                key->onEnter(next, static_cast<int>(at));
            }
        }
        // The wrapped next key would be the first one, making the unsigned difference below wrap;
        // the key itself gives a duration of 0.
        if (_fromIndex == last) {
            next = key;
        }
        _betweenDuration = next->getFrameIndex() - key->getFrameIndex();
    }

    _currentKeyFrame = key;
    _currentKeyFrame->onEnter(next, static_cast<int>(frameIndex));
}

} // namespace timeline
} // namespace studio
