/*
 * Keeps each target's entry in two structures at once: a hash map for lookup by node and a doubly
 * linked list for the order update walks. addAction and deleteEntry change both together. While
 * update runs, it publishes its place in _currentTarget, _updateNext and the entry's actionIndex
 * and currentAction. The removal methods read that place to choose between deleting at once and
 * leaving a salvage mark, which update acts on when the step or the turn ends.
 */
#include "2d/actions/ActionManager.h"

#include "2d/actions/Action.h"
#include "2d/core/Node.h"
#include "base/legacy/ccArray.h"

namespace e2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    // Inside a destructor virtual calls stay in this class, so overrides in subclasses are not
    // reached from here.
    removeAllActions();
    // Entries that survived as "current" (destruction from inside update is
    // a caller error, but must not leak).
    while (_head) {
        deleteEntry(_head);
    }
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const
{
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : it->second;
}

void ActionManager::deleteEntry(Entry* entry)
{
    ccArrayFree(entry->actions);
    _targets.erase(entry->target);
    if (entry->prev) {
        entry->prev->next = entry->next;
    } else {
        _head = entry->next;
    }
    if (entry->next) {
        entry->next->prev = entry->prev;
    } else {
        _tail = entry->prev;
    }
    // update may already have chosen this entry as its next one; without the move it would go on
    // with freed memory.
    if (_updateNext == entry) {
        _updateNext = entry->next;
    }
    // Copied out because the entry is deleted before the node is released.
    Node* target = entry->target;
    delete entry;
    // Last: the target may die here and clear its children's actions, which
    // re-enters this table; the entry is already gone.
    target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry) {
        entry = new Entry();
        entry->paused = paused;
        entry->target = target;
        // Balanced by the release in deleteEntry; it keeps the raw pointer used as the map key
        // valid while the entry exists.
        target->retain();
        entry->prev = _tail;
        if (_tail) {
            _tail->next = entry;
        } else {
            _head = entry;
        }
        _tail = entry;
        _targets.emplace(target, entry);
    }
    if (!entry->actions) {
        entry->actions = ccArrayNew(4);
    } else if (entry->actions->count == entry->actions->capacity) {
        // Room is made before the append: with capacity 4 and count 4, the fifth action doubles
        // the array first.
        ccArrayDoubleCapacity(entry->actions);
    }
    ccArrayAppendObject(entry->actions, action);
    action->startWithTarget(target);
    // A start the action refused (it had nothing to play) never set the
    // original target every removal finds it by: such an action leaves the
    // node's actions here, or it would count as running for as long as the
    // node lives. The start may have changed the table, so the entry is
    // looked up again.
    if (action->getOriginalTarget() != target) {
        entry = findEntry(target);
        const ssize_t index = entry && entry->actions ? ccArrayGetIndexOfObject(entry->actions, action) : -1;
        if (index != -1) {
            removeActionAtIndex(index, entry);
        }
    }
}

void ActionManager::removeAllActions()
{
    for (Entry* entry = _head; entry;) {
        Entry* next = entry->next;
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target) {
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry) {
        return;
    }
    if (entry->actions) {
        // The action being stepped needs one more retain, or clearing the array could destroy it
        // in the middle of its own step. update gives that retain back after the step. The flag
        // keeps a second removal during the same step from retaining again.
        if (entry->currentAction && !entry->currentActionSalvaged &&
            ccArrayContainsObject(entry->actions, entry->currentAction)) {
            entry->currentAction->retain();
            entry->currentActionSalvaged = true;
        }
        ccArrayRemoveAllObjects(entry->actions);
    }
    // update still reads the entry whose turn it is, so that one is only marked and gets deleted
    // at the end of the turn.
    if (entry == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteEntry(entry);
    }
}

void ActionManager::removeActionAtIndex(std::ptrdiff_t index, Entry* entry)
{
    Action* action = static_cast<Action*>(entry->actions->items[index]);
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    ccArrayRemoveObjectAtIndex(entry->actions, index, true);
    // Keeps the loop in update on course when items shift down. With A, B, C and B running at
    // index 1, removing A moves B to 0 and the index to 0, so the loop's increment leads to C at
    // 1. An action removing itself at index 0 leaves -1, which the increment turns into 0.
    if (entry->actionIndex >= index) {
        --entry->actionIndex;
    }
    // Outside its own turn an emptied entry is deleted here, so a caller must not touch `entry`
    // afterwards unless it knows that actions remain or that the turn is still running.
    if (entry->actions->count == 0) {
        if (entry == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteEntry(entry);
        }
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    // The search goes by original target. A null one finds no entry, because addAction refuses
    // null targets, and the call does nothing.
    Entry* entry = findEntry(action->getOriginalTarget());
    if (!entry || !entry->actions) {
        return;
    }
    ssize_t index = ccArrayGetIndexOfObject(entry->actions, action);
    if (index != -1) {
        removeActionAtIndex(index, entry);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (!target) {
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry || !entry->actions) {
        return;
    }
    for (ssize_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        // An action whose original target was changed is passed over here, although
        // getActionByTag, which compares the tag alone, still returns it.
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, entry);
            return;
        }
    }
}

template <typename Matches> void ActionManager::removeActionsMatching(Node* target, Matches matches)
{
    if (!target) {
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry || !entry->actions) {
        return;
    }
    // The entry may be deleted by the removal of its last action; the count
    // is read from a live entry only.
    ssize_t i = 0;
    // The index stays put after a removal because the next action slides into the same slot. With
    // tags 5, 5, 3 and a search for 5, two removals happen at index 0, then 3 is passed and the
    // index 1 meets the count 1.
    while (entry && i < entry->actions->count) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        if (matches(action) && action->getOriginalTarget() == target) {
            // Read before the removal, which may free the entry. For the entry in its turn the
            // pointer stays valid and the count of 0 ends the loop.
            bool last = entry->actions->count == 1;
            removeActionAtIndex(i, entry);
            if (last && entry != _currentTarget) {
                entry = nullptr;
            }
        } else {
            ++i;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    removeActionsMatching(target, [tag](const Action* action) { return action->getTag() == tag; });
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    if (flags == 0) {
        return;
    }
    removeActionsMatching(target, [flags](const Action* action) { return (action->getFlags() & flags) != 0; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Entry* entry = findEntry(target);
    if (!entry || !entry->actions) {
        return nullptr;
    }
    for (ssize_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Entry* entry = findEntry(target);
    return entry && entry->actions ? static_cast<std::size_t>(entry->actions->count) : 0;
}

std::size_t ActionManager::getNumberOfRunningActions() const
{
    std::size_t count = 0;
    // Actions of paused entries are counted too.
    for (Entry* entry = _head; entry; entry = entry->next) {
        count += entry->actions ? static_cast<std::size_t>(entry->actions->count) : 0;
    }
    return count;
}

std::size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const
{
    Entry* entry = findEntry(target);
    if (!entry || !entry->actions) {
        return 0;
    }
    std::size_t count = 0;
    for (ssize_t i = 0; i < entry->actions->count; ++i) {
        count += static_cast<Action*>(entry->actions->items[i])->getTag() == tag ? 1 : 0;
    }
    return count;
}

void ActionManager::pauseTarget(Node* target)
{
    // The pause is stored in the entry, so pausing a node that has none leaves no trace; its first
    // addAction sets the state from its own argument.
    if (Entry* entry = findEntry(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = findEntry(target)) {
        entry->paused = false;
    }
}

Vector<Node*> ActionManager::pauseAllRunningActions()
{
    Vector<Node*> paused;
    for (Entry* entry = _head; entry; entry = entry->next) {
        // Targets that were already paused are left out of the result, so resumeTargets does not
        // wake them.
        if (!entry->paused) {
            entry->paused = true;
            paused.pushBack(entry->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets)
{
    for (Node* target : targets) {
        resumeTarget(target);
    }
}

void ActionManager::update(float dt)
{
    for (Entry* entry = _head; entry; entry = _updateNext) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        // The pause is checked once per turn: if an action pauses its own target, the actions
        // after it still step in this frame.
        if (!entry->paused && entry->actions) {
            // The count is re-read each time: actions added meanwhile run too.
            for (entry->actionIndex = 0; entry->actionIndex < entry->actions->count; ++entry->actionIndex) {
                auto* action = static_cast<Action*>(entry->actions->items[entry->actionIndex]);
                entry->currentAction = action;
                if (!action) {
                    continue;
                }
                entry->currentActionSalvaged = false;
                action->step(dt);
                if (entry->currentActionSalvaged) {
                    // Removed during its own step: drop the removal's retain.
                    entry->currentAction->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Cleared first so the removal does not salvage it.
                    entry->currentAction = nullptr;
                    // Taken after stop, so that an unchanged count shows that removeAction did not
                    // find the action.
                    const ssize_t count = entry->actions->count;
                    removeAction(action);
                    // One whose original target no longer leads to this
                    // entry (changed while it ran) is taken from where it
                    // stands, so a finished action never stays.
                    if (entry->actions->count == count && entry->actions->items[entry->actionIndex] == action) {
                        removeActionAtIndex(entry->actionIndex, entry);
                    }
                }
                entry->currentAction = nullptr;
            }
        }
        // Read only after the actions have run, so an entry they appended behind this one is seen.
        // It is set before the deletions below because releasing a node there can delete the next
        // entry and move this pointer on.
        _updateNext = entry->next;
        _currentTarget = nullptr;
        // The count is checked again because an action may clear its target and then add a new
        // action to it; such an entry stays.
        if (_currentTargetSalvaged && (!entry->actions || entry->actions->count == 0)) {
            deleteEntry(entry);
        } else if (entry->target->getReferenceCount() == 1) {
            // A count of 1 is the manager's own retain. Paused entries get this check as well.
            deleteEntry(entry);
        }
    }
    _currentTarget = nullptr;
    _updateNext = nullptr;
}

} // namespace e2d
