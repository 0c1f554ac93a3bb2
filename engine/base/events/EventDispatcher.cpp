/*
 * Keeps the listener lists behind the event bus: it registers, removes, pauses and orders
 * listeners. A new listener passes refuseListener, gets its node or priority, then enters
 * _listenerMap at once or, during a dispatch, waits in _toAddedListeners. Scene-graph listeners
 * are also filed by node in _nodeListenersMap, so the two maps must change together. Changes in
 * order leave dirty marks: updateDirtyFlagForSceneGraph turns marks on nodes into marks on
 * listener IDs, and has to run before sortEventListeners for a moved node to count. The dispatcher
 * holds one reference to a listener from addEventListener until its removal is carried out.
 */
#include "base/events/EventDispatcher.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/NodeSeam.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerCustom.h"
#include "base/events/EventListenerFocus.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"

#include <algorithm>

namespace e2d {

bool EventDispatcher::eraseFirstListener(ListenerList& list, EventListener* listener)
{
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end())
        return false;
    // Erasing shifts the later entries down instead of swapping in the last one, so the order of
    // the rest survives.
    list.erase(it);
    return true;
}

// ---- EventListenerVector ---------------------------------------------------------

EventDispatcher::EventListenerVector::~EventListenerVector()
{
    // Frees the lists alone. The references held on the listeners in them must be released
    // separately.
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

size_t EventDispatcher::EventListenerVector::size() const
{
    size_t count = 0;
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size();
    if (_fixedListeners)
        count += _fixedListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const
{
    // A list that was allocated and later emptied counts as empty, which lets removeEventListener
    // drop the whole entry.
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // A reference to the member pointer, so the list allocated below is stored in the object.
    // Priority 0 selects the scene-graph list, hence the priority must be set before the listener
    // gets here.
    ListenerList*& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = new ListenerList();
        list->reserve(kListReserve);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    // Listeners still in the list are not released. The pointer is nulled because push_back and
    // the destructor look at it again.
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedPriorityListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedPriorityListeners();
}

// ---- construction ----------------------------------------------------------------

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(kPendingReserve);
    _toRemovedListeners.reserve(kPendingReserve);
    // A custom event's name is also its listener ID, so removeAllEventListeners can compare these
    // names directly with the keys of _listenerMap.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Nothing is spared at destruction, internal IDs included.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Listeners still waiting under an ID that has no entry in _listenerMap are not reached by the
    // call above, so their references are dropped here.
    for (auto* listener : _toAddedListeners) {
        listener->setRegistered(false);
        listener->release();
    }
    _toAddedListeners.clear();
    // Touch ends kept while switched off and not delivered since still hold a reference on their
    // touches.
    releaseKeptTouches(_keptTouchEnds);
    for (auto& entry : _listenerMap)
        delete entry.second;
    for (auto& entry : _nodeListenersMap)
        delete entry.second;
}

// ---- adding ----------------------------------------------------------------------

bool EventDispatcher::refuseListener(EventListener* listener, const char* operation)
{
    if (!listener) {
        log("EventDispatcher::%s: refused a null listener", operation);
        return true;
    }
    if (!listener->checkAvailable()) {
        log("EventDispatcher::%s: refused listener \"%s\": no callback is set", operation,
            listener->getListenerID().c_str());
        return true;
    }
    // The flag is set before a listener is queued, so one waiting in _toAddedListeners also counts
    // as registered and cannot be queued twice in the same dispatch.
    if (listener->isRegistered()) {
        log("EventDispatcher::%s: refused listener \"%s\": it is already registered", operation,
            listener->getListenerID().c_str());
        return true;
    }
    return false;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (refuseListener(listener, "addEventListenerWithSceneGraphPriority"))
        return;
    if (!node) {
        log("EventDispatcher::addEventListenerWithSceneGraphPriority: refused listener \"%s\": null node",
            listener->getListenerID().c_str());
        return;
    }
    // Node and priority must be in place before addEventListener: at depth 0 it files the listener
    // immediately, choosing the list by priority and the per-node list by node.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (refuseListener(listener, "addEventListenerWithFixedPriority"))
        return;
    if (fixedPriority == 0) {
        log("EventDispatcher::addEventListenerWithFixedPriority: refused listener \"%s\": priority 0 is "
            "reserved for scene-graph ordering",
            listener->getListenerID().c_str());
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Pausing by target finds listeners through their node. A listener paused while it belonged to
    // a node has none now, so resumeEventListenersForTarget could not reach it any more.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Checking here as well means that a listener without a callback is skipped quietly, with no
    // refusal logged.
    if (listener && listener->checkAvailable())
        addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // Inside a dispatch the lists may be being walked, and a push could reallocate one under the
    // loop, so the listener waits.
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    // This is the dispatcher's own reference, the same one whether the listener was filed or
    // queued. forceAddEventListener takes none, so moving a queued listener into its list must not
    // retain it again.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* listeners = nullptr;
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(listenerID, listeners);
    } else {
        listeners = it->second;
    }
    listeners->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        // The new listener was appended at the end, so its list is out of order until the next
        // sort for this ID.
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        NodeSeam* seam = NodeSeam::get();
        // A listener on a node that is not running, or whose state cannot be asked for lack of a
        // seam, starts paused. On a running node the pause state is left as it was.
        if (!seam || !seam->isRunning(node))
            listener->setPaused(true);
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // Indexing creates a null entry for a node seen for the first time, and the reference lets the
    // new list be stored straight into the map.
    ListenerList*& list = _nodeListenersMap[node];
    if (!list)
        list = new ListenerList();
    list->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end())
        return;
    eraseFirstListener(*it->second, listener);
    // An entry exists only while its node has listeners. setDirtyForNode and visitTarget rely on
    // this when they test for the key alone, and no pointer to a node without listeners stays
    // behind as a key.
    if (it->second->empty()) {
        delete it->second;
        _nodeListenersMap.erase(it);
    }
}

// ---- removing --------------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener)
        return;
    // During a dispatch a removed listener stays in its list. Without this test a second removal
    // would find it there and queue it again.
    if (std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end())
        return;

    bool isFound = false;
    // Until the listener is found its pointer is only compared, never read, so an unknown pointer
    // changes no listener.
    auto removeFrom = [&](ListenerList* list) {
        if (!list)
            return;
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end())
            return;
        // Keeps the listener alive past the release of the list's reference below, since its ID is
        // still needed for setDirty. The matching release comes at the end of the loop pass.
        listener->retain();
        listener->setRegistered(false);
        // The node link is cut at once, even during a dispatch, so that the node can go away
        // before the list entry does.
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            list->erase(it);
            listener->release();
        } else {
            // The entry stays in the list because a running loop may be standing on it, and the
            // list's reference stays with it.
            _toRemovedListeners.push_back(listener);
        }
        isFound = true;
    };

    for (auto iter = _listenerMap.begin(); iter != _listenerMap.end();) {
        EventListenerVector* listeners = iter->second;
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            // Besides the order, this gets the count of negative priorities taken again: removing
            // -5 from -5, -1, 3 must bring the index from 2 down to 1.
            if (isFound)
                setDirty(listener->getListenerID(), FIXED_PRIORITY);
        }

        // Tested for each entry passed on the way, found or not, so empty leftovers go too. The
        // dirty flag is erased first because its key is read through iter, which the map erase
        // invalidates.
        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(iter->first);
            delete listeners;
            iter = _listenerMap.erase(iter);
        } else {
            ++iter;
        }

        if (isFound) {
            listener->release();
            return;
        }
    }

    // A listener added during the current dispatch is in no list and not yet tied to its node's
    // list, so taking it out of the queue and dropping the one reference is enough.
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end(); ++it) {
        if (*it == listener) {
            listener->setRegistered(false);
            _toAddedListeners.erase(it);
            listener->release();
            return;
        }
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second;
        auto removeAll = [this](ListenerList* list) {
            if (!list)
                return;
            for (auto iter = list->begin(); iter != list->end();) {
                EventListener* listener = *iter;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // Outside a dispatch, erase yields the next position. Inside one, the listener is
                // just marked unregistered and the entry is stepped over.
                if (_inDispatch == 0) {
                    iter = list->erase(iter);
                    listener->release();
                } else {
                    ++iter;
                }
            }
        };
        removeAll(listeners->getSceneGraphPriorityListeners());
        removeAll(listeners->getFixedPriorityListeners());

        _priorityDirtyFlagMap.erase(listenerID);
        // A dispatch in progress may still hold this entry and its lists, so they are deleted at
        // depth 0 only.
        if (_inDispatch == 0) {
            delete listeners;
            _listenerMap.erase(it);
        }
    }

    // Queued listeners are not in _listenerMap and would otherwise be added after the removal.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            listener->release();
            iter = _toAddedListeners.erase(iter);
        } else {
            ++iter;
        }
    }
}

void EventDispatcher::removeEventListenersForType(EventListener::Type listenerType)
{
    switch (listenerType) {
    case EventListener::Type::TOUCH_ONE_BY_ONE:
        removeEventListenersForListenerID(EventListenerTouchOneByOne::LISTENER_ID);
        break;
    case EventListener::Type::TOUCH_ALL_AT_ONCE:
        removeEventListenersForListenerID(EventListenerTouchAllAtOnce::LISTENER_ID);
        break;
    case EventListener::Type::KEYBOARD:
        removeEventListenersForListenerID(EventListenerKeyboard::LISTENER_ID);
        break;
    case EventListener::Type::MOUSE:
        removeEventListenersForListenerID(EventListenerMouse::LISTENER_ID);
        break;
    case EventListener::Type::ACCELERATION:
        removeEventListenersForListenerID(EventListenerAcceleration::LISTENER_ID);
        break;
    // A type without a case here removes nothing. Custom listeners are filed by event name and go
    // through removeCustomEventListeners.
    default:
        break;
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // The IDs are copied because each removal erases the map entry that owns the key and still
    // reads the ID afterwards. Collecting them first also keeps the erasing out of the loop over
    // the map.
    std::vector<EventListener::ListenerID> types;
    types.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first))
            cleanMap = false;
        else
            types.push_back(entry.first);
    }
    for (const auto& type : types)
        removeEventListenersForListenerID(type);
    if (_inDispatch == 0 && cleanMap) {
        for (auto& entry : _listenerMap)
            delete entry.second;
        _listenerMap.clear();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    // Both containers are keyed by the node's address, so the target is forgotten even if it has
    // no listeners.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        ListenerList copy = *it->second; // removal shrinks the node's list
        for (EventListener* listener : copy)
            removeEventListener(listener);
    }

    // Queued listeners carry their node but are not yet in _nodeListenersMap, so they have to be
    // looked for separately.
    for (auto iter = _toAddedListeners.begin(); iter != _toAddedListeners.end();) {
        EventListener* listener = *iter;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            listener->release();
            iter = _toAddedListeners.erase(iter);
        } else {
            ++iter;
        }
    }

    if (recursive) {
        if (NodeSeam* seam = NodeSeam::get()) {
            for (size_t i = 0; i < seam->getChildrenCount(target); ++i) {
                if (Node* child = seam->getChildAt(target, i))
                    removeEventListenersForTarget(child, true);
            }
        }
    }
}

// ---- pausing ---------------------------------------------------------------------

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setEventListenersPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setEventListenersPausedForTarget(target, false, recursive);
}

void EventDispatcher::setEventListenersPausedForTarget(Node* target, bool paused, bool recursive)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second)
            listener->setPaused(paused);
    }
    // Covers listeners that still wait to be added. When one is filed later, forceAddEventListener
    // pauses it again if its node is not running.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(paused);
    }
    // This marks the descendants too, even when the resume itself is not recursive.
    if (!paused)
        setDirtyForNode(target);
    if (recursive) {
        if (NodeSeam* seam = NodeSeam::get()) {
            for (size_t i = 0; i < seam->getChildrenCount(target); ++i) {
                if (Node* child = seam->getChildAt(target, i))
                    setEventListenersPausedForTarget(child, paused, true);
            }
        }
    }
}

// ---- priorities and sorting ------------------------------------------------------

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority)
{
    if (!listener)
        return;
    // The ID is not used to narrow the search: membership in some fixed list is what proves that
    // the listener has a fixed priority. An unchanged priority sets no mark and so costs no sort.
    for (auto& entry : _listenerMap) {
        ListenerList* fixed = entry.second->getFixedPriorityListeners();
        if (!fixed)
            continue;
        if (std::find(fixed->begin(), fixed->end(), listener) != fixed->end()) {
            if (listener->getFixedPriority() != fixedPriority) {
                listener->setFixedPriority(fixedPriority);
                setDirty(listener->getListenerID(), FIXED_PRIORITY);
            }
            return;
        }
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    // Nodes without listeners are not recorded, but their children are still visited, since a move
    // of the parent changes the drawing order of everything below it.
    if (_nodeListenersMap.count(node))
        _dirtyNodes.insert(node);
    if (NodeSeam* seam = NodeSeam::get()) {
        for (size_t i = 0; i < seam->getChildrenCount(node); ++i) {
            if (Node* child = seam->getChildAt(node, i))
                setDirtyForNode(child);
        }
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    // A missing entry starts at 0, and the OR keeps a mark already set for the other list.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    if (_dirtyNodes.empty())
        return;
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        // The node may have lost its last listener since it was marked.
        if (it == _nodeListenersMap.end())
            continue;
        for (EventListener* listener : *it->second)
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == NONE)
        return;
    const std::uint32_t dirtyFlag = it->second;
    // Cleared before sorting so that the scene-graph branch can set it again. With both marks set
    // (1 | 2 = 3) and no running scene, the fixed list is sorted and the flag ends as 2.
    it->second = NONE;

    if (dirtyFlag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);
    if (dirtyFlag & SCENE_GRAPH_PRIORITY) {
        if (Node* rootNode = DirectorSeam::runningScene())
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        else
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY; // retried once a scene runs
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end())
        return;
    ListenerList* fixed = it->second->getFixedPriorityListeners();
    if (!fixed)
        return;
    // Smallest first. The stable sort keeps listeners of equal priority in the order they had,
    // normally that of their registration.
    std::stable_sort(fixed->begin(), fixed->end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    // Counts the negative priorities, which is also the position where the dispatch resumes after
    // the scene-graph phase. Priorities 3, -5, 1, -1 sort to -5, -1, 1, 3 and give 2; if all are
    // negative, the index equals the list's size.
    std::int64_t index = 0;
    for (const EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0)
            break;
        ++index;
    }
    it->second->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end())
        return;
    ListenerList* sceneGraph = it->second->getSceneGraphPriorityListeners();
    if (!sceneGraph)
        return;

    // The numbering is rebuilt from the whole tree on each sort, so no number from an earlier tree
    // survives.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Higher numbers were visited later, lie further in front and go first. A node the walk did
    // not reach gets 0 from the lookup, below the first number handed out, 1, so its listeners
    // come last.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(), [this](EventListener* l1, EventListener* l2) {
        return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
    });
}

// Walks the tree in drawing order and collects the nodes that have listeners by global Z; the root
// call then numbers them. With equal global Z, a root with children A (local Z -1) and B (local Z
// 0) gives A 1, the root 2 and B 3, so B's listeners are called first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    NodeSeam* seam = NodeSeam::get();
    if (!seam)
        return;
    // The loop below stops at the first child that is not behind the parent, which is right only
    // if the children are sorted by now.
    seam->sortAllChildren(node);
    const size_t childrenCount = seam->getChildrenCount(node);
    const bool hasListeners = _nodeListenersMap.count(node) != 0;

    if (childrenCount > 0) {
        size_t i = 0;
        // Children behind the parent (negative local Z) come first.
        for (; i < childrenCount; ++i) {
            Node* child = seam->getChildAt(node, i);
            if (child && seam->getLocalZOrder(child) < 0)
                visitTarget(child, false);
            else
                break;
        }
        if (hasListeners)
            _globalZOrderNodeMap[seam->getGlobalZOrder(node)].push_back(node);
        // Continues at the index where the first loop stopped, so no child is visited twice.
        for (; i < childrenCount; ++i) {
            if (Node* child = seam->getChildAt(node, i))
                visitTarget(child, false);
        }
    } else if (hasListeners) {
        _globalZOrderNodeMap[seam->getGlobalZOrder(node)].push_back(node);
    }

    // Numbers can be given only after the whole walk, because global Z overrides the tree order.
    // Nodes visited with global Z 0, 1, 0 get 1, 3, 2.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap)
            globalZOrders.push_back(entry.first);
        // The map is unordered, so its keys are sorted here. Within one global Z the nodes keep
        // the order of the walk.
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZ : globalZOrders) {
            for (Node* n : _globalZOrderNodeMap[globalZ])
                _nodePriorityMap[n] = ++_nodePriorityIndex;
        }
        // Emptied for the next sort, which would otherwise number these nodes again.
        _globalZOrderNodeMap.clear();
    }
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const
{
    // Tests for the entry, not for callable listeners: paused ones count, while one still waiting
    // in _toAddedListeners does not count by itself.
    return _listenerMap.find(listenerID) != _listenerMap.end();
}

} // namespace e2d
