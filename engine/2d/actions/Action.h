#pragma once
// Base of every timed change of a node. An action is bound to one target,
// stepped once per frame by the ActionManager with the frame's time step, and
// finished when isDone reports true. The order of the virtual operations is
// shared by every action class of the engine, the script bindings and the
// game: subclasses append after update.

#include "base/Clonable.h"
#include "base/Ref.h"

#include <cstdint>
#include <string>

namespace e2d {

class Node;

class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = %d" (no closing bracket: subclasses extend it).
    virtual std::string description() const;
    // Null here; concrete classes return an autoreleased copy built from
    // their creation parameters, never from their run state.
    Action* clone() const override;
    // Null here; concrete classes return the opposite change or null.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Drops the target; the original target stays so the manager can still
    // find the action's entry.
    virtual void stop();
    // dt in seconds, once per frame.
    virtual void step(float dt);
    // time is the progress: 0 at the start, 1 at the end.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

    // The installed script engine's type when the action was made (0 without
    // an engine). Type 2 engines are offered each update first.
    int getScriptType() const { return _scriptType; }

    // What one update of a tree of actions may cost: actions held by others
    // (shared ones once per place they are held) could otherwise multiply
    // until one frame updates billions of them. A tree past it is refused
    // where it is put together.
    static constexpr std::uint64_t kMostUpdateCost = std::uint64_t(1) << 16;
    // The actions one update of this action reaches: itself and, once per
    // place, every action it holds (a repeat counted for one repetition).
    std::uint64_t getUpdateCost() const { return _updateCost; }

protected:
    Action();

    // Offers the update of `action` with progress t to a secondary script
    // engine when this action was made under one; true when the engine took
    // the update over and it must not be applied.
    bool sendUpdateEventToScript(float t, Action* action) const;
    // An action that holds others: false, with a log line naming `who` and
    // nothing changed, when `cost` passes kMostUpdateCost; otherwise it
    // becomes this action's cost.
    bool takeUpdateCost(const char* who, std::uint64_t cost);

    Node* _originalTarget = nullptr; // not retained
    Node* _target = nullptr;         // not retained
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    int _scriptType = 0;
    std::uint64_t _updateCost = 1;
};

} // namespace e2d
