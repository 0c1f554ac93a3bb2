#pragma once
// Holder of a node's action tag: the number by which an action timeline finds
// the node its timelines animate.

#include "base/Ref.h"

namespace studio {
namespace timeline {

class ActionTimelineData : public e2d::Ref {
public:
    // Autoreleased; null when allocation fails.
    static ActionTimelineData* create(int actionTag);

    ~ActionTimelineData() override = default;

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual bool init(int actionTag);

protected:
    ActionTimelineData() = default;

    int _actionTag = 0;
};

} // namespace timeline
} // namespace studio
