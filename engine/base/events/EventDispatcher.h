#pragma once
// The event bus. Listeners are filed under a listener ID, either ordered by
// the scene graph (the listener belongs to a node; front-most node first) or
// by a fixed priority. An event goes to the listeners of its ID in this
// order: negative fixed priorities (most negative first), scene-graph
// listeners, then the remaining fixed priorities (smallest first), until one
// listener stops it.
//
// Listeners may be added and removed from inside a callback: while
// dispatching, additions wait in a to-add list and removals only unregister;
// both are applied when the outermost dispatch ends. Sorting is lazy: a list
// is re-sorted at dispatch time only when its ID is marked dirty.
//
// Nodes are reached through NodeSeam, the running scene through DirectorSeam.
// Main thread only; no locks.

#include "base/Ref.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListener.h"
#include "base/events/EventTouch.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class Event;
class EventCustom;
class EventListenerCustom;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Refused (with a log line) when the listener is null, not available,
    // already registered, or the node is null.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Refused when the listener is null, not available, already registered,
    // or the priority is 0 (0 denotes scene-graph ordering).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Priority 1. Returned (autoreleased) even when refused as unavailable;
    // it is then unregistered.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type listenerType);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    // Keeps the listeners of the internal custom IDs (the foreground,
    // background and renderer-recreated notifications).
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Fixed-priority listeners only; scene-graph listeners are left alone.
    void setPriority(EventListener* listener, int fixedPriority);

    // Nodes call it when their Z order or child order changes.
    void setDirtyForNode(Node* node);

    // Switched off (a running transition does it), the dispatcher calls no
    // listener: every event is dropped, key presses and new touches among
    // them, except what was let go meanwhile of what the listeners were told
    // is held. Switching it on again first tells them of that: the release of
    // each key whose press they were told and that went up (in the order let
    // go; none for a key pressed again since), then the end or cancel of each
    // touch whose beginning they were told, in the batches it came in.
    void setEnabled(bool isEnabled);
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

private:
    enum DirtyFlag : std::uint32_t {
        NONE = 0,
        FIXED_PRIORITY = 1u << 0,
        SCENE_GRAPH_PRIORITY = 1u << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    using ListenerList = std::vector<EventListener*>;

    // Both the pause and the resume; a resume also marks the node for
    // re-sorting.
    void setEventListenersPausedForTarget(Node* target, bool paused, bool recursive);

    // Room reserved in a new listener list, and in the to-add and to-remove lists.
    static constexpr size_t kListReserve = 100;
    static constexpr size_t kPendingReserve = 50;

    static bool eraseFirstListener(ListenerList& list, EventListener* listener);

    // The listeners of one ID. A list is created on its first push and may
    // be deleted again once emptied.
    class EventListenerVector {
    public:
        ~EventListenerVector();
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners();
        void clearFixedPriorityListeners();
        void clear();
        ListenerList* getFixedPriorityListeners() const { return _fixedListeners; }
        ListenerList* getSceneGraphPriorityListeners() const { return _sceneGraphListeners; }
        std::int64_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(std::int64_t index) { _gt0Index = index; }

    private:
        ListenerList* _fixedListeners = nullptr;
        ListenerList* _sceneGraphListeners = nullptr;
        std::int64_t _gt0Index = 0;
    };

    // Keeps the in-dispatch depth right even when a callback throws.
    struct DispatchGuard {
        explicit DispatchGuard(int& depth) : _depth(depth) { ++_depth; }
        ~DispatchGuard() { --_depth; }
        int& _depth;
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    bool refuseListener(EventListener* listener, const char* operation);

    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);

    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void dropEmptyEntry(const EventListener::ListenerID& listenerID);

    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    static const EventListener::ListenerID& getListenerIDForEvent(Event* event);

    // Three phases: negative fixed, scene graph, the rest of the fixed list.
    // Templates over the per-listener action (defined and used in the .cpp
    // only): the action is inlined instead of called through a function object.
    // sceneGraphPhase walks the scene-graph list and returns true to stop.
    template <typename Action, typename SceneGraphPhase>
    void dispatchInPhases(EventListenerVector* listeners, Action& onEvent, SceneGraphPhase&& sceneGraphPhase);
    template <typename Action> void dispatchEventToListeners(EventListenerVector* listeners, Action&& onEvent);
    // Scene-graph phase only while a scene runs, over a snapshot of the
    // qualifying listeners. recheck: test each again right before its call.
    template <typename Action>
    void dispatchTouchEventToListeners(EventListenerVector* listeners, Action&& onEvent, bool recheck);
    void dispatchTouchEvent(EventTouch* event);

    void updateListeners(Event* event);
    void onUpdateListeners(const EventListener::ListenerID& listenerID);
    void cleanToRemovedListeners();

    // What the listeners were told is held: keys here, touches by their
    // own mark (Touch::_beganTold).
    void noteHeldInput(Event* event);
    // While switched off: keeps the release of a key, or the end of a touch,
    // the listeners were told is held; drops everything else.
    void keepLetGoInput(Event* event);
    void deliverLetGoInput();

    // The ends of touches kept while switched off, each touch retained.
    struct KeptTouchEnd {
        EventTouch::EventCode code;
        std::vector<Touch*> touches;
    };
    static void releaseKeptTouches(std::vector<KeptTouchEnd>& ends);

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> _listenerMap;
    std::unordered_map<EventListener::ListenerID, std::uint32_t> _priorityDirtyFlagMap;
    std::unordered_map<Node*, ListenerList*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    ListenerList _toAddedListeners;
    ListenerList _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
    // Keys whose press went out and whose release has not.
    std::set<EventKeyboard::KeyCode> _keysDown;
    std::vector<EventKeyboard::KeyCode> _keptKeyReleases;
    std::vector<KeptTouchEnd> _keptTouchEnds;
};

} // namespace e2d
