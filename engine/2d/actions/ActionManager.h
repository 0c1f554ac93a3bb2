#pragma once
// Owns the running actions of all nodes: one entry per target node holding
// that node's actions in the order they were added. The scheduler steps it
// once per frame before every other update (the system priority).
//
// Entries are kept in insertion order; an entry appended during update is
// still reached in the same frame. Actions and targets may be added and
// removed from inside an action's step: an action removed during its own
// step finishes the step on a live object (it is "salvaged"), and an entry
// that loses its last action during its own turn survives until that turn
// ends. An entry whose target nobody but the manager still holds is dropped
// at the end of the target's turn, releasing the node.
//
// Removal never calls an action's stop; only update stops the actions that
// report done. An action whose start is refused (it does not reach
// Action::startWithTarget, so its original target is not the node) is
// removed by addAction at once, unstarted and unstopped; a done action
// leaves its entry even when its original target was changed while it ran.
// Operations that use one another go through the virtual table, so
// overrides take effect. Main thread only; no locks.

#include "base/Ref.h"
#include "base/Vector.h"

#include <cstddef>
#include <unordered_map>

namespace e2d {

class Action;
class Node;
struct ccArray;

class ActionManager : public Ref {
public:
    ActionManager();
    // Removes every action as removeAllActions does.
    ~ActionManager() override;

    // Nothing when either is null. A new entry takes `paused`; an existing
    // entry keeps its state. The action is retained, then started.
    virtual void addAction(Action* action, Node* target, bool paused);
    virtual void removeAllActions();
    virtual void removeAllActionsFromTarget(Node* target);
    virtual void removeAction(Action* action);
    // The first action of the target with the tag (whose original target is
    // the target).
    virtual void removeActionByTag(int tag, Node* target);
    virtual void removeAllActionsByTag(int tag, Node* target);
    // Every action whose flags share a bit with `flags`; nothing for 0.
    virtual void removeActionsByFlags(unsigned int flags, Node* target);
    // The first action of the target with the tag, or null.
    virtual Action* getActionByTag(int tag, const Node* target) const;
    virtual std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    virtual std::size_t getNumberOfRunningActions() const;
    virtual std::size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    virtual void pauseTarget(Node* target);
    virtual void resumeTarget(Node* target);
    // Pauses every running entry; returns their targets (retained by the
    // vector) in table order, for resumeTargets.
    virtual Vector<Node*> pauseAllRunningActions();
    virtual void resumeTargets(const Vector<Node*>& targets);
    // The per-frame step.
    virtual void update(float dt);

private:
    struct Entry {
        ccArray* actions = nullptr; // created on the first addition
        Node* target = nullptr;     // retained
        int actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        Entry* prev = nullptr;
        Entry* next = nullptr;
    };

    Entry* findEntry(const Node* target) const;
    void removeActionAtIndex(std::ptrdiff_t index, Entry* entry);
    void deleteEntry(Entry* entry);
    // Removes each of target's actions that matches; shared by the by-tag and
    // by-flags removals.
    template <typename Matches> void removeActionsMatching(Node* target, Matches matches);

    std::unordered_map<const Node*, Entry*> _targets;
    Entry* _head = nullptr;
    Entry* _tail = nullptr;
    Entry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    // The entry update visits next. Deleting it (a released target may
    // clear another node's actions from its destructor) moves this on.
    Entry* _updateNext = nullptr;
};

} // namespace e2d
