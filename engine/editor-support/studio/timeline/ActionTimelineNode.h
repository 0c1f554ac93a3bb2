#pragma once
// A plain node that holds a loaded node tree as its child together with the
// action timeline meant for it, so that both travel as one object. It
// neither runs nor retains the action.

#include "2d/core/Node.h"

namespace studio {
namespace timeline {

class ActionTimeline;

class ActionTimelineNode : public e2d::Node {
public:
    // Moves root (when given) from its parent, stopping what ran on it, to
    // this node. Autoreleased; null when allocation fails.
    static ActionTimelineNode* create(e2d::Node* root, ActionTimeline* action);

    ~ActionTimelineNode() override = default;

    bool init() override;
    virtual bool init(e2d::Node* root, ActionTimeline* action);

    // Store only: the children are not changed.
    virtual void setRoot(e2d::Node* root) { _root = root; }
    virtual e2d::Node* getRoot() const { return _root; }
    virtual void setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }
    virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

protected:
    ActionTimelineNode() = default;

    e2d::Node* _root = nullptr;                // held through the child list
    ActionTimeline* _actionTimeline = nullptr; // not retained
};

} // namespace timeline
} // namespace studio
