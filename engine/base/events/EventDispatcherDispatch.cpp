/*
 * Delivers events to registered listeners in priority order and applies listener changes requested
 * meanwhile once the outermost dispatch is done. dispatchEvent is the way in: it sorts and looks
 * up the list for the event's listener ID, walks it through dispatchInPhases, then calls
 * updateListeners. Touches take their own route, because two kinds of listener under two IDs share
 * them. While the dispatcher is switched off, key releases and touch ends that listeners are still
 * waiting for are kept, and setEnabled replays them through dispatchEvent. The nesting count
 * _inDispatch decides whether the lists may be changed.
 */
#include "base/events/EventDispatcher.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/NodeSeam.h"
#include "base/events/EventCustom.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerCustom.h"
#include "base/events/EventListenerFocus.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"

#include <algorithm>

namespace e2d {

namespace {

const std::string kControllerListenerID = "__cc_controller";

// Asked right before a call, so a listener that an earlier callback disabled, paused or
// unregistered is passed over within the same dispatch.
bool listenerQualifies(const EventListener* listener)
{
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

} // namespace

// ---- dispatching -----------------------------------------------------------------

const EventListener::ListenerID& EventDispatcher::getListenerIDForEvent(Event* event)
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return EventListenerFocus::LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return kControllerListenerID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    // Names only the one-by-one ID, though touches also go to all-at-once listeners. dispatchEvent
    // and updateListeners therefore handle touches before they would ask here.
    case Event::Type::TOUCH:
    default:
        return EventListenerTouchOneByOne::LISTENER_ID;
    }
}

// One index runs through the fixed list across both fixed phases. With five fixed listeners and a
// getGt0Index() of 2, entries 0 and 1 are called first, then the scene graph phase, then entries 2
// to 4. An onEvent or sceneGraphPhase that returns true ends the whole walk.
template <typename Action, typename SceneGraphPhase>
void EventDispatcher::dispatchInPhases(EventListenerVector* listeners, Action& onEvent,
                                       SceneGraphPhase&& sceneGraphPhase)
{
    ListenerList* fixed = listeners->getFixedPriorityListeners();
    ListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Index loops: the lists are never resized during a dispatch (additions
    // wait, removals only unregister), but a nested dispatch may re-sort.
    std::int64_t i = 0;
    if (fixed && !fixed->empty()) {
        for (; i < listeners->getGt0Index() && i < static_cast<std::int64_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (listenerQualifies(listener) && onEvent(listener))
                return;
        }
    }
    if (sceneGraph && sceneGraphPhase(*sceneGraph))
        return;
    // i still stands where the first loop left it, so no fixed listener is offered the event
    // twice.
    if (fixed) {
        for (; i < static_cast<std::int64_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (listenerQualifies(listener) && onEvent(listener))
                break;
        }
    }
}

// Scene graph listeners are called in list order, without regard to cameras. Returning true from
// the phase also skips the fixed listeners that would follow.
template <typename Action>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, Action&& onEvent)
{
    dispatchInPhases(listeners, onEvent, [&](const ListenerList& sceneGraph) {
        for (size_t j = 0; j < sceneGraph.size(); ++j) {
            EventListener* listener = sceneGraph[j];
            if (listenerQualifies(listener) && onEvent(listener))
                return true;
        }
        return false;
    });
}

// Used for touch and mouse events, whose scene graph listeners are visited once per camera. With
// recheck false, a listener disabled or paused after the snapshot is still called in this walk;
// with true it is skipped. Losing its registration excludes it either way.
template <typename Action>
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, Action&& onEvent, bool recheck)
{
    dispatchInPhases(listeners, onEvent, [&](const ListenerList& sceneGraph) {
        Node* scene = DirectorSeam::runningScene();
        NodeSeam* nodes = NodeSeam::get();
        // False means "not ended", so the remaining fixed listeners still get the event when there
        // is no scene to walk.
        if (!scene || !nodes)
            return false;
        // The snapshot keeps the listeners alive only through the
        // dispatcher's own references, which a removal defers while we run.
        ListenerList snapshot;
        snapshot.reserve(sceneGraph.size());
        for (EventListener* listener : sceneGraph) {
            if (listenerQualifies(listener))
                snapshot.push_back(listener);
        }
        // One hit-testing pass per visible camera, front-most (last drawn)
        // first; a node seen by two cameras is offered the event twice.
        std::vector<Node*> cameras;
        nodes->getCameras(scene, cameras);
        bool ended = false;
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !ended; ++camera) {
            if (!nodes->isVisible(*camera))
                continue;
            nodes->setVisitingCamera(*camera);
            const unsigned short flag = nodes->getCameraFlag(*camera);
            for (EventListener* listener : snapshot) {
                // An unregistered listener may have outlived its node.
                Node* node = listener->getAssociatedNode();
                // The mask must share a bit with the camera's flag: with flag 2, a node of mask 3
                // is offered the event (3 & 2 is 2), one of mask 1 is not (1 & 2 is 0).
                if (!node || !listener->isRegistered() || (nodes->getCameraMask(node) & flag) == 0)
                    continue;
                if (recheck && !listenerQualifies(listener))
                    continue;
                if (onEvent(listener)) {
                    // The break leaves only the listener loop; this flag stops the camera loop,
                    // and the cleanup below still runs.
                    ended = true;
                    break;
                }
            }
        }
        // Reached after an early end too, so no visiting camera stays set once the walk is over.
        nodes->setVisitingCamera(nullptr);
        nodes->releaseCameras(cameras);
        return ended;
    });
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!event)
        return;
    // Nobody is called while switched off; the event is only examined for input that is being let
    // go.
    if (!_isEnabled) {
        keepLetGoInput(event);
        return;
    }
    // Recorded before any listener runs. If a listener switches the dispatcher off in answer to a
    // key press, that key is already known as down and its later release is kept.
    noteHeldInput(event);

    updateDirtyFlagForSceneGraph();

    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    // Sorting comes before the lookup and the walk, which relies on the order of the list. When
    // the ID has no entry, updateListeners below still runs and applies pending additions.
    const EventListener::ListenerID listenerID = getListenerIDForEvent(event);
    sortEventListeners(listenerID);

    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        auto onEvent = [event](EventListener* listener) -> bool {
            event->setCurrentTarget(listener->getAssociatedNode());
            if (listener->getOnEvent())
                listener->getOnEvent()(event);
            return event->isStopped();
        };
        // Mouse events go camera by camera like touches, but with recheck on, so a listener
        // disabled halfway through gets nothing more.
        if (event->getType() == Event::Type::MOUSE)
            dispatchTouchEventToListeners(it->second, onEvent, true);
        else
            dispatchEventToListeners(it->second, onEvent);
    }

    updateListeners(event);
}

// ---- input let go while switched off -----------------------------------------------

void EventDispatcher::noteHeldInput(Event* event)
{
    // Remembers what listeners have been told is held: _keysDown for keys, _beganTold on each
    // touch. keepLetGoInput keeps a release only if it finds the matching mark here.
    if (event->getType() == Event::Type::KEYBOARD) {
        auto* key = static_cast<EventKeyboard*>(event);
        if (key->isPressed())
            _keysDown.insert(key->getKeyCode());
        else
            _keysDown.erase(key->getKeyCode());
    } else if (event->getType() == Event::Type::TOUCH) {
        auto* touches = static_cast<EventTouch*>(event);
        const EventTouch::EventCode code = touches->getEventCode();
        // A move changes nothing about being held. Of the other codes, BEGAN sets the mark and the
        // rest clear it.
        if (code == EventTouch::EventCode::MOVED)
            return;
        for (Touch* touch : touches->getTouches())
            if (touch)
                touch->_beganTold = code == EventTouch::EventCode::BEGAN;
    }
}

void EventDispatcher::keepLetGoInput(Event* event)
{
    // Example: key 29 goes down while switched on and comes up while off, so its release is kept.
    // If it goes down again before the switch, the kept release is dropped, as listeners still
    // believe it is down. A key first pressed while off is not in _keysDown, so its release is
    // ignored.
    if (event->getType() == Event::Type::KEYBOARD) {
        auto* key = static_cast<EventKeyboard*>(event);
        const EventKeyboard::KeyCode code = key->getKeyCode();
        auto kept = std::find(_keptKeyReleases.begin(), _keptKeyReleases.end(), code);
        if (key->isPressed()) {
            // Down again: what the listeners were told holds once more.
            if (kept != _keptKeyReleases.end())
                _keptKeyReleases.erase(kept);
        } else if (kept == _keptKeyReleases.end() && _keysDown.count(code)) {
            // Each code is held at most once, in the order the keys were let go.
            _keptKeyReleases.push_back(code);
        }
        return;
    }
    if (event->getType() != Event::Type::TOUCH)
        return;
    auto* touches = static_cast<EventTouch*>(event);
    const EventTouch::EventCode code = touches->getEventCode();
    // Begins and moves that arrive while switched off are dropped for good.
    if (code != EventTouch::EventCode::ENDED && code != EventTouch::EventCode::CANCELLED)
        return;
    // One entry per event, so touches that ended together are replayed together under their
    // original code.
    KeptTouchEnd end{code, {}};
    for (Touch* touch : touches->getTouches()) {
        if (!touch || !touch->_beganTold)
            continue;
        // Kept once: the platform lets go of the touch after this dispatch.
        touch->_beganTold = false;
        // Balanced by the release in releaseKeptTouches.
        touch->retain();
        end.touches.push_back(touch);
    }
    if (!end.touches.empty())
        _keptTouchEnds.push_back(std::move(end));
}

// Gives back the reference taken on each touch in keepLetGoInput. Clearing the list keeps a second
// call from releasing them again.
void EventDispatcher::releaseKeptTouches(std::vector<KeptTouchEnd>& ends)
{
    for (KeptTouchEnd& end : ends)
        for (Touch* touch : end.touches)
            touch->release();
    ends.clear();
}

void EventDispatcher::setEnabled(bool isEnabled)
{
    // Only the change from off to on replays input; enabling an enabled dispatcher does nothing
    // more. The flag is stored before the delivery, since dispatchEvent would otherwise put every
    // replayed event straight back among the kept ones.
    const bool switchedOn = isEnabled && !_isEnabled;
    _isEnabled = isEnabled;
    if (switchedOn)
        deliverLetGoInput();
}

void EventDispatcher::deliverLetGoInput()
{
    // Taken first: a listener may switch the dispatcher off again, and what
    // it then drops is kept anew.
    std::vector<EventKeyboard::KeyCode> releases;
    releases.swap(_keptKeyReleases);
    struct Ends {
        std::vector<KeptTouchEnd> list;
        // Runs on every way out of the function, so the touches stay alive through all the
        // callbacks and are released afterwards.
        ~Ends() { releaseKeptTouches(list); }
    } ends;
    ends.list.swap(_keptTouchEnds);

    // The code is still in _keysDown, because a release that is kept does not erase it. If a
    // listener switches the dispatcher off during this loop, the remaining releases pass that test
    // and are kept again.
    for (EventKeyboard::KeyCode code : releases) {
        EventKeyboard release(code, false);
        dispatchEvent(&release);
    }
    for (KeptTouchEnd& end : ends.list) {
        // keepLetGoInput cleared this mark when it kept the end. Without setting it again, an end
        // replayed after a listener switched the dispatcher off would be lost instead of kept
        // anew.
        for (Touch* touch : end.touches)
            touch->_beganTold = true;
        EventTouch event;
        event.setEventCode(end.code);
        event.setTouches(end.touches);
        dispatchEvent(&event);
    }
}

// The event lives on the stack for this one call, so a listener must not hold on to its pointer
// after returning.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

// One-by-one listeners come first and see each touch separately; all-at-once listeners then get
// the touches that nobody swallowed in a single call.
void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    auto oneByOneIt = _listenerMap.find(EventListenerTouchOneByOne::LISTENER_ID);
    auto allAtOnceIt = _listenerMap.find(EventListenerTouchAllAtOnce::LISTENER_ID);
    EventListenerVector* oneByOneListeners = oneByOneIt == _listenerMap.end() ? nullptr : oneByOneIt->second;
    EventListenerVector* allAtOnceListeners = allAtOnceIt == _listenerMap.end() ? nullptr : allAtOnceIt->second;
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Swallowed touches need removing only when both kinds of listener exist; otherwise no second
    // group reads the reduced list.
    const bool isNeedsMutableSet = oneByOneListeners && allAtOnceListeners;
    const std::vector<Touch*>& originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches(originalTouches);
    // A listener that stopped the event ends the dispatch; the changes to the
    // listeners made meanwhile are applied first.
    auto stopsHere = [&] {
        // After true, the caller must leave at once: at the outermost level updateListeners may
        // have released the listener and deleted its list.
        if (!event->isStopped())
            return false;
        updateListeners(event);
        return true;
    };

    if (oneByOneListeners) {
        // Position in mutableTouches of the touch being offered. For touches A, B, C with B
        // swallowed, A moves it to 1, erasing B leaves A, C, and the index stays at 1, which is
        // now C.
        size_t mutableIndex = 0;
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered())
                    return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimed = listener->getClaimedTouches();
                const EventTouch::EventCode code = event->getEventCode();
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // onTouchBegan may have unregistered its own listener, in which case no
                        // claim is recorded.
                        if (isClaimed && listener->isRegistered())
                            claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    // Only a touch in this listener's claimed list gets here. It counts as claimed
                    // for every later code, so a swallowing listener also swallows its moves and
                    // its end.
                    isClaimed = true;
                    switch (code) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved)
                            listener->onTouchMoved(touch, event);
                        break;
                    case EventTouch::EventCode::ENDED:
                    case EventTouch::EventCode::CANCELLED: {
                        auto& callback =
                            code == EventTouch::EventCode::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
                        if (callback)
                            callback(touch, event);
                        if (listener->isRegistered()) {
                            // Searched again after the callback, which may have changed the list,
                            // rather than reusing the earlier result.
                            auto found = std::find(claimed.begin(), claimed.end(), touch);
                            if (found != claimed.end())
                                claimed.erase(found);
                        }
                        break;
                    }
                    default:
                        break;
                    }
                }

                // Stopping is checked before swallowing, as it ends the dispatch for all touches,
                // while swallowing ends it for this one only.
                if (stopsHere())
                    return true;
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && mutableIndex < mutableTouches.size())
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(mutableIndex));
                    isSwallowed = true;
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent, false);
            // stopsHere has already applied the pending changes, so nothing is left to do.
            if (event->isStopped())
                return;
            if (!isSwallowed)
                ++mutableIndex;
        }
    }

    // If every touch was swallowed, all-at-once listeners are not called at all. Otherwise they
    // are handed the reduced list, while the event itself still carries the full one.
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered())
                return false;
            event->setCurrentTarget(listener->getAssociatedNode());
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                if (listener->onTouchesBegan)
                    listener->onTouchesBegan(mutableTouches, event);
                break;
            case EventTouch::EventCode::MOVED:
                if (listener->onTouchesMoved)
                    listener->onTouchesMoved(mutableTouches, event);
                break;
            case EventTouch::EventCode::ENDED:
                if (listener->onTouchesEnded)
                    listener->onTouchesEnded(mutableTouches, event);
                break;
            case EventTouch::EventCode::CANCELLED:
                if (listener->onTouchesCancelled)
                    listener->onTouchesCancelled(mutableTouches, event);
                break;
            default:
                break;
            }
            return stopsHere();
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent, false);
        if (event->isStopped())
            return;
    }

    updateListeners(event);
}

// ---- applying deferred changes ---------------------------------------------------

void EventDispatcher::onUpdateListeners(const EventListener::ListenerID& listenerID)
{
    // Takes unregistered listeners out of both lists of this ID and drops the dispatcher's
    // reference to each.
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end())
        return;
    EventListenerVector* listeners = it->second;

    auto purge = [this](ListenerList* list) {
        if (!list)
            return;
        for (auto iter = list->begin(); iter != list->end();) {
            EventListener* listener = *iter;
            if (!listener->isRegistered()) {
                iter = list->erase(iter);
                // Also struck from the pending removals, or cleanToRemovedListeners would release
                // the same reference a second time.
                eraseFirstListener(_toRemovedListeners, listener);
                listener->release();
            } else {
                ++iter;
            }
        }
    };
    purge(listeners->getSceneGraphPriorityListeners());
    purge(listeners->getFixedPriorityListeners());

    if (listeners->getSceneGraphPriorityListeners() && listeners->getSceneGraphPriorityListeners()->empty())
        listeners->clearSceneGraphListeners();
    if (listeners->getFixedPriorityListeners() && listeners->getFixedPriorityListeners()->empty())
        listeners->clearFixedPriorityListeners();
}

void EventDispatcher::updateListeners(Event* event)
{
    // A nested dispatch leaves the lists alone, because an outer one is still walking them. The
    // outermost dispatch applies everything at its end.
    if (_inDispatch > 1)
        return;

    if (event->getType() == Event::Type::TOUCH) {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        onUpdateListeners(getListenerIDForEvent(event));
    }

    for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
        if (iter->second->empty()) {
            // The flag entry goes first, while iter->first is still valid as the key.
            _priorityDirtyFlagMap.erase(iter->first);
            delete iter->second;
            iter = _listenerMap.erase(iter);
        } else {
            ++iter;
        }
    }

    if (!_toAddedListeners.empty()) {
        ListenerList toAdd;
        // Swapped out before the loop, so it walks a list that nothing else adds to.
        toAdd.swap(_toAddedListeners);
        _toAddedListeners.reserve(kPendingReserve);
        for (EventListener* listener : toAdd)
            forceAddEventListener(listener);
    }

    // What remains here was not purged above, for instance listeners filed under another ID than
    // this event's.
    if (!_toRemovedListeners.empty())
        cleanToRemovedListeners();
}

// Every pending listener is released exactly once, whichever branch it takes. The map entry is
// looked up beforehand, since the release may destroy the listener and its ID.
void EventDispatcher::cleanToRemovedListeners()
{
    for (EventListener* listener : _toRemovedListeners) {
        auto it = _listenerMap.find(listener->getListenerID());
        if (it == _listenerMap.end()) {
            listener->release();
            continue;
        }
        EventListenerVector* listeners = it->second;
        ListenerList* sceneGraph = listeners->getSceneGraphPriorityListeners();
        ListenerList* fixed = listeners->getFixedPriorityListeners();
        if (sceneGraph && eraseFirstListener(*sceneGraph, listener)) {
            listener->release();
            if (sceneGraph->empty())
                listeners->clearSceneGraphListeners();
        } else if (fixed && eraseFirstListener(*fixed, listener)) {
            listener->release();
            if (fixed->empty())
                listeners->clearFixedPriorityListeners();
        } else {
            // In neither list any more, so only the reference is left to drop.
            listener->release();
        }
        // An ID left without listeners would still answer hasEventListener.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete listeners;
            _listenerMap.erase(it);
        }
    }
    // The loop has already released the entries, so the pointers are simply forgotten.
    _toRemovedListeners.clear();
}

} // namespace e2d
