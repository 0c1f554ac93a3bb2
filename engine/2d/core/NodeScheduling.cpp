// Node: how a node forwards to its scheduler, action manager and event
// dispatcher, its per-frame update and its components.

#include "2d/core/Node.h"

#include "2d/actions/ActionManager.h"
#include "2d/core/Component.h"
#include "2d/core/NodeComponents.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/EventDispatcher.h"

namespace e2d {

// --- services -------------------------------------------------------------------

namespace {

// Swaps the service held in slot, first letting the old one forget the node.
template <typename Service, typename Forget>
void nodeReplaceService(Service*& slot, Service* replacement, Forget forget)
{
    // Setting the service already held must keep what the node registered with it, so nothing is
    // forgotten here.
    if (replacement == slot) {
        return;
    }
    if (slot) {
        // Runs while the node still holds its reference, so the old service is certain to be alive
        // for the call.
        forget(slot);
    }
    if (replacement) {
        replacement->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = replacement;
}

} // namespace

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    // Listeners are removed from the old dispatcher, not moved: they have to be added again on the
    // new one.
    nodeReplaceService(_eventDispatcher, dispatcher,
                       [this](EventDispatcher* old) { old->removeEventListenersForTarget(this, false); });
}

void Node::setActionManager(ActionManager* actionManager)
{
    nodeReplaceService(_actionManager, actionManager,
                       [this](ActionManager* old) { old->removeAllActionsFromTarget(this); });
}

void Node::setScheduler(Scheduler* scheduler)
{
    // What the node had scheduled is dropped with the old scheduler and has to be scheduled again
    // after the change.
    nodeReplaceService(_scheduler, scheduler, [this](Scheduler* old) { old->unscheduleAllForTarget(this); });
}

Action* Node::runAction(Action* action)
{
    if (_actionManager) {
        // The last argument is the paused state: on a node that is not running the action is added
        // paused, and resume lets it go on. Without an action manager the action is handed back
        // unstarted, and the node itself takes no reference to it.
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action)
{
    if (_actionManager) {
        _actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager) {
        _actionManager->removeActionByTag(tag, this);
    }
}

void Node::stopAllActionsByTag(int tag)
{
    if (_actionManager) {
        _actionManager->removeAllActionsByTag(tag, this);
    }
}

void Node::stopActionsByFlags(unsigned int flags)
{
    // Zero selects no flag, so the manager is not asked at all.
    if (flags != 0 && _actionManager) {
        _actionManager->removeActionsByFlags(flags, this);
    }
}

Action* Node::getActionByTag(int tag)
{
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

std::size_t Node::getNumberOfRunningActionsByTag(int tag) const
{
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTargetByTag(this, tag) : 0;
}

void Node::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (_scheduler) {
        // As with actions, an update requested before the node runs is registered paused.
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    // Must come before the assignment: unscheduleUpdate also removes and zeroes the stored script
    // handler, so called afterwards it would discard the new one.
    unscheduleUpdate();
    _updateScriptHandler = handler;
    if (_scheduler) {
        _scheduler->scheduleUpdate(this, priority, !_running);
    }
}

void Node::unscheduleUpdate()
{
    if (_scheduler) {
        _scheduler->unscheduleUpdate(this);
    }
    // Zero means no handler. The field is cleared even when no script engine is installed, so
    // update stops sending the event and a second call finds nothing to remove.
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->removeScriptHandler(_updateScriptHandler);
        }
        _updateScriptHandler = 0;
    }
}

void Node::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, kRepeatForever, 0.0f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kRepeatForever, 0.0f);
}

// The other selector overloads, scheduleOnce included, end here, so this is the one place where a
// null selector or a missing scheduler is turned into no action.
void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (_scheduler && selector) {
        _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
    }
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // A repeat count of 0 stands for a single call: scheduleOnce(selector, 2.0f) becomes
    // schedule(selector, 0.0f, 0, 2.0f).
    schedule(selector, 0.0f, 0, delay);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key)
{
    schedule(callback, 0.0f, kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key)
{
    schedule(callback, interval, kRepeatForever, 0.0f, key);
}

// The callback overloads meet here. A std::function cannot be compared with another, so the key is
// what identifies the callback later; unschedule and isScheduled need the same string.
void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key)
{
    if (_scheduler) {
        _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
    }
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key)
{
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    if (_scheduler && selector) {
        _scheduler->unschedule(selector, this);
    }
}

void Node::unschedule(const std::string& key)
{
    if (_scheduler) {
        _scheduler->unschedule(key, this);
    }
}

void Node::unscheduleAllCallbacks()
{
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
}

bool Node::isScheduled(SEL_SCHEDULE selector) const
{
    return _scheduler && selector && _scheduler->isScheduled(selector, const_cast<Node*>(this));
}

bool Node::isScheduled(const std::string& key) const
{
    return _scheduler && _scheduler->isScheduled(key, const_cast<Node*>(this));
}

// Each service is tested on its own, so a node that has only a scheduler still resumes what it
// scheduled there.
void Node::resume()
{
    if (_scheduler) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager) {
        _actionManager->resumeTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->resumeEventListenersForTarget(this, false);
    }
}

// Leaves _running as it is. Actions and callbacks added after a pause on a running node are
// therefore still handed to the services as not paused.
void Node::pause()
{
    if (_scheduler) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager) {
        _actionManager->pauseTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->pauseEventListenersForTarget(this, false);
    }
}

void Node::update(float dt)
{
    // The script handler runs before the components. The event and its data live on the stack, so
    // the pointers given to the engine are valid only until sendEvent returns.
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            ScheduleScriptEventData data(_updateScriptHandler, dt, nullptr);
            ScriptEvent event(ScriptEventKind::SCHEDULE, &data);
            engine->sendEvent(&event);
        }
    }
    // Checked after the script handler has run, so components it attached or removed already count
    // in this frame.
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->visit(dt);
    }
}

void Node::updateTransform()
{
    // The size is read again at each step, so the index stays in range if a child's call shortens
    // the list.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children.at(i)->updateTransform();
    }
}

// --- components -----------------------------------------------------------------

bool Node::addComponent(Component* component)
{
    // Made on first use, so a node that never gets a component carries only a null pointer.
    if (!_componentContainer) {
        _componentContainer = new NodeComponents(this);
    }
    // Components receive their time through Node::update, which the scheduler calls only for a
    // node whose update is scheduled. The request goes in at priority 0.
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer && component ? _componentContainer->remove(component->getName()) : false;
}

void Node::removeAllComponents()
{
    if (_componentContainer) {
        // The emptied container is kept, so a later addComponent reuses it.
        _componentContainer->removeAll();
    }
}

Component* Node::getComponent(const std::string& name) const
{
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

} // namespace e2d
