#pragma once
// A key that raises a named frame event through its action timeline. It is
// entered even when a step jumps over it, and fires only inside the range
// the action plays.

#include "editor-support/studio/timeline/Frame.h"

#include <string>

namespace studio {
namespace timeline {

class EventFrame : public Frame {
public:
    static EventFrame* create();

    void init();

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

    void setNode(e2d::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    EventFrame() = default;

    std::string _event;
    ActionTimeline* _action = nullptr; // of the timeline, taken with the node; not retained
};

} // namespace timeline
} // namespace studio
