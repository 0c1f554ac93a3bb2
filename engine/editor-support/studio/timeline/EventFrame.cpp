/*
 * Raises a named event through the action timeline when the playhead reaches or passes the key.
 * The action is looked up once, when the node is set.
 */
#include "editor-support/studio/timeline/EventFrame.h"

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/Timeline.h"

#include <new>

namespace studio {
namespace timeline {

EventFrame* EventFrame::create()
{
    auto* frame = new (std::nothrow) EventFrame();
    if (frame) {
        frame->init();
        frame->autorelease();
    }
    return frame;
}

void EventFrame::init()
{
    _enterWhenPassed = true;
}

void EventFrame::setNode(e2d::Node* node)
{
    Frame::setNode(node);
    // Cached here, so the timeline has to be set before the node; otherwise onEnter returns early.
    _action = _timeline ? _timeline->getActionTimeline() : nullptr;
}

void EventFrame::onEnter(Frame* /*nextFrame*/, int currentFrameIndex)
{
    if (!_node || !_action) {
        return;
    }
    const int index = static_cast<int>(_frameIndex);
    // For a played range of 10 to 40, a key at 25 fires with the playhead at 30, but not at 20.
    if (_action->getStartFrame() <= index && index <= _action->getEndFrame() && index <= currentFrameIndex) {
        raiseFrameEvent();
    }
}

Frame* EventFrame::clone() const
{
    EventFrame* frame = EventFrame::create();
    if (frame) {
        frame->setEvent(_event);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
