// Node: the child list, look-ups, name patterns and the life-cycle passes.

#include "2d/core/Node.h"

#include "2d/actions/ActionManager.h"
#include "2d/core/NodeComponents.h"
#include "2d/core/Scene.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/EventDispatcher.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace e2d {

namespace {

// The pattern has to cover the whole name, since regex_match does not search inside it. A name
// over the length limit, or one the matcher gives up on with a regex_error, counts as no match, so
// the walk goes on to the next sibling.
bool nodeTreeNameMatches(const std::string& name, const std::regex& pattern)
{
    if (name.size() > Node::kMaxEnumerateNameLength) {
        return false;
    }
    try {
        return std::regex_match(name, pattern);
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren: name \"%.64s\" not matched: %s", name.c_str(), error.what());
        return false;
    }
}

// Matches components [index, end) below node; true when the callback asked
// to stop.
bool nodeTreeEnumerate(Node* node, const std::vector<std::regex>& components, std::size_t index,
                       const std::function<bool(Node*)>& callback)
{
    // A retained copy: the callback may change the list it is called from.
    Vector<Node*> children(node->getChildren());
    for (Node* child : children) {
        if (!nodeTreeNameMatches(child->getName(), components[index])) {
            continue;
        }
        // Only a match of the last component reaches the callback; an earlier one just opens the
        // next level. With components "a" and "b", a child named a is not reported, but its
        // children named b are.
        if (index + 1 == components.size()) {
            if (callback(child)) {
                return true;
            }
        } else if (nodeTreeEnumerate(child, components, index + 1, callback)) {
            return true;
        }
    }
    return false;
}

// Tries the full path from this node first, then from each child in turn, so the path may start at
// any depth. A true from the callback ends the search at every level.
bool nodeTreeEnumerateRecursively(Node* node, const std::vector<std::regex>& components,
                                  const std::function<bool(Node*)>& callback)
{
    if (nodeTreeEnumerate(node, components, 0, callback)) {
        return true;
    }
    Vector<Node*> children(node->getChildren());
    for (Node* child : children) {
        if (nodeTreeEnumerateRecursively(child, components, callback)) {
            return true;
        }
    }
    return false;
}

// The exit passes (when the parent runs), the cleanup when asked, and the
// unlinking from the parent.
void unlinkChild(Node* child, bool running, bool cleanup)
{
    // The exit passes and the cleanup run while the child still has its parent, so their hooks can
    // look up the tree. That is why setParent(nullptr) comes last.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

} // namespace

// --- adding and removing --------------------------------------------------------

void Node::addChild(Node* child)
{
    // Tested here because the call below reads the child's z-order and name before refusesChild
    // could reject a null.
    if (!child) {
        log("Node::addChild refused: null child");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder)
{
    if (!child) {
        log("Node::addChild refused: null child");
        return;
    }
    addChild(child, localZOrder, child->getName());
}

void Node::addChild(Node* child, int localZOrder, int tag)
{
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    // The tag passed here is a filler: with setTag false the helper sets the name and leaves the
    // child's tag as it was.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

// Decides whether adding child would break the tree, in which a node has at most one parent and no
// cycles. The null test comes first because the later ones read the child.
bool Node::refusesChild(const Node* child, const char* operation) const
{
    if (!child) {
        log("%s refused: null child", operation);
        return true;
    }
    if (child == this) {
        log("%s refused: a node cannot be its own child", operation);
        return true;
    }
    if (child->_parent) {
        log("%s refused: the child (tag %d) already has a parent", operation, child->_tag);
        return true;
    }
    // Catches a parentless root being added below itself. If A is the root and holds B,
    // B->addChild(A) passes the parent test, as A has none, but the walk up from B meets A.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("%s refused: the child (tag %d) is an ancestor of the parent", operation, child->_tag);
            return true;
        }
    }
    return false;
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    if (refusesChild(child, "Node::addChild")) {
        return;
    }
    // Nothing is sorted here: the flag leaves that to the next sortAllChildren, so adding many
    // children costs one sort.
    _transformUpdated = true;
    _reorderChildDirty = true;
    child->_setLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    attachChild(_children, child);
}

// Puts the child in the list and links it to its parent before entering it, so code run by onEnter
// finds it in place. The caller has already done the refusal checks.
void Node::attachChild(Vector<Node*>& list, Node* child)
{
    if (list.empty()) {
        list.reserve(4);
    }
    list.pushBack(child);
    child->setParent(this);
    child->updateOrderOfArrival();
    // A child joining a running parent catches up on the passes the parent has had. If the
    // parent's transition is still under way, the child gets only onEnter now and the second call
    // later, with the parent's own pass.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    cascadeToNewChild(child);
}

void Node::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty() || !child) {
        return;
    }
    // A node that is not in this list is ignored, so a child of another parent is left untouched.
    if (_children.contains(child)) {
        detachChild(_children, child, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    // Takes out the first match only; other children with the same tag stay.
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::detachChild(Vector<Node*>& list, Node* child, bool cleanup)
{
    // The exit passes may run code that changes this list; the child stays
    // alive until it is out of it and is found again by identity.
    child->retain();
    unlinkChild(child, _running, cleanup);
    // Looked up only after the exit passes, because their hooks may have shifted the list. An
    // index of -1 means a hook has already taken the child out.
    std::ptrdiff_t index = list.getIndex(child);
    if (index != -1) {
        list.erase(static_cast<std::size_t>(index));
    }
    child->release();
    markTintReachingOut();
}

void Node::detachAllChildren(Vector<Node*>& list, bool cleanup)
{
    if (list.empty()) {
        return;
    }
    // The loop runs over a retained copy, so hooks may change the list and the children stay alive
    // until this method ends.
    Vector<Node*> children(list);
    for (Node* child : children) {
        unlinkChild(child, _running, cleanup);
    }
    list.clear();
    markTintReachingOut();
}

void Node::markTintReachingOut()
{
    // A node that tints more than its children may go on tinting a child
    // wherever it goes (a control keeps its parts): a repeat of its last
    // update would reach outside it now.
    if (!cascadesPlainly()) {
        markColorChanged();
        markOpacityChanged();
    }
}

void Node::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    detachAllChildren(_children, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child) {
        return;
    }
    // The child does not move in the list yet; the new key takes effect at the next
    // sortAllChildren.
    _reorderChildDirty = true;
    child->updateOrderOfArrival();
    child->_setLocalZOrder(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty) {
        return;
    }
    sortByZOrder(_children);
    _reorderChildDirty = false;
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::sortByZOrder(Vector<Node*>& list)
{
    // std::sort does not keep equal elements in their old order, so siblings have a fixed order
    // only as long as their sort keys differ.
    std::sort(list.begin(), list.end(),
              [](const Node* a, const Node* b) { return a->_zOrderSortKey < b->_zOrderSortKey; });
}

void Node::setParent(Node* parent)
{
    _parent = parent;
    markTransformDirty();
}

Scene* Node::getScene() const
{
    // The search starts at the parent, so a node without one gets null even if it is a Scene
    // itself. Null also comes back when the topmost node is not a Scene.
    if (!_parent)
        return nullptr;
    const Node* root = _parent;
    while (root->getParent())
        root = root->getParent();
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- look-ups -----------------------------------------------------------------------

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children) {
        if (child && child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // The hash weeds out most names cheaply and the string comparison settles collisions. This
    // relies on _hashOfName being kept equal to std::hash of _name.
    std::size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

// Calls back for descendants whose path matches name, until the callback returns true. Slashes
// separate levels and each part is a regular expression of its own; a leading "//" lets the path
// start at any depth. An empty, overlong or malformed pattern is logged and nothing is called.
void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    if (!callback) {
        return;
    }
    if (name.empty()) {
        log("Node::enumerateChildren refused: empty name");
        return;
    }
    if (name.size() > kMaxEnumeratePatternLength) {
        log("Node::enumerateChildren refused: pattern of %zu characters (at most %zu)", name.size(),
            kMaxEnumeratePatternLength);
        return;
    }
    const std::size_t length = name.size();
    bool recursive = false;
    std::vector<std::string> parts;
    // One or two characters are taken as a single pattern and not split, so a slash in them is an
    // ordinary character.
    if (length < 3) {
        parts.push_back(name);
    } else {
        std::size_t start = 0;
        std::size_t count = length;
        if (name[0] == '/' && name[1] == '/') {
            recursive = true;
            start = 2;
            count -= 2;
        }
        bool fromParent = false;
        if (length > 3 && name.compare(length - 3, 3, "/..") == 0) {
            fromParent = true;
            // The two markers can share a slash. For "//.." the count is 2 after the leading
            // slashes, and taking 3 more off would wrap the unsigned value, so it stops at 0.
            count = count >= 3 ? count - 3 : 0;
        }
        std::string path = name.substr(start, count);
        if (fromParent) {
            // Puts one more level in front of the path: "a/.." is cut to "a" and becomes
            // "[[:alnum:]]+/a", which finds nodes named a below direct children with alphanumeric
            // names.
            path.insert(0, "[[:alnum:]]+/");
        }
        std::size_t from = 0;
        // Cuts at each slash and keeps empty parts. "a//b" gives "a", "" and "b", and the empty
        // one matches only a child whose name is empty.
        for (;;) {
            std::size_t slash = path.find('/', from);
            if (slash == std::string::npos) {
                parts.push_back(path.substr(from));
                break;
            }
            parts.push_back(path.substr(from, slash - from));
            from = slash + 1;
        }
    }
    std::vector<std::regex> components;
    components.reserve(parts.size());
    // All parts are compiled before the walk starts, so a bad one is reported before the callback
    // has run at all.
    try {
        for (const std::string& part : parts) {
            components.emplace_back(part, std::regex::ECMAScript);
        }
    } catch (const std::regex_error& error) {
        log("Node::enumerateChildren refused: pattern \"%s\" is not a valid expression: %s", name.c_str(),
            error.what());
        return;
    }
    Node* self = const_cast<Node*>(this);
    // Held for the walk: a callback may release the last outside reference.
    self->retain();
    if (recursive) {
        nodeTreeEnumerateRecursively(self, components, callback);
    } else {
        nodeTreeEnumerate(self, components, 0, callback);
    }
    self->release();
}

// --- life cycle -----------------------------------------------------------------------

bool Node::offerToScriptExtended(int action)
{
    // True means the script has handled the event, and the life-cycle methods then return without
    // doing their own work or passing it to the children.
    return _scriptType == ScriptEngineProtocol::kScriptTypeSecondary &&
           ScriptEngineManager::sendNodeEventToScriptExtended(this, action);
}

void Node::sendToLua(int action)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeLua) {
        ScriptEngineManager::sendNodeEventToLua(this, action);
    }
}

void Node::passToChildren(const Vector<Node*>& list, void (Node::*pass)())
{
    // The pass works on a copy of the list: a child added meanwhile is not visited, and one
    // removed meanwhile still is.
    Vector<Node*> children(list);
    for (Node* child : children) {
        (child->*pass)();
    }
}

void Node::callHook(const std::function<void()>& hook)
{
    if (hook) {
        // The hook may replace or clear the very member it is stored in; the copy keeps the
        // running function alive until it returns.
        std::function<void()> copy = hook;
        copy();
    }
}

void Node::onEnter()
{
    // Counts only the change from stopped to running, so entering a running node again does not
    // count it twice.
    if (!_running) {
        ++s_attachedNodeCount;
    }
    if (offerToScriptExtended(kNodeScriptEnter)) {
        return;
    }
    callHook(_onEnterCallback);
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onEnter();
    }
    // Stays false until onEnterTransitionDidFinish, which keeps attachChild from giving that call
    // to new children too early.
    _isTransitionFinished = false;
    {
        Vector<Node*> children(_children);
        for (Node* child : children) {
            child->onEnter();
        }
        // Children added by that walk met a parent that was not running yet,
        // so nobody entered them: do it now, or they would stay paused in a
        // running tree.
        if (!_children.equals(children)) {
            Vector<Node*> current(_children);
            for (Node* child : current) {
                // Skips children that are already running or that have since moved to another
                // parent.
                if (!children.contains(child) && !child->isRunning() && child->getParent() == this) {
                    child->onEnter();
                }
            }
        }
    }
    // The node counts as running only after its children have entered. From here on attachChild
    // enters new children itself.
    resume();
    _running = true;
    sendToLua(kNodeScriptEnter);
}

void Node::onEnterTransitionDidFinish()
{
    if (offerToScriptExtended(kNodeScriptEnterTransitionDidFinish)) {
        return;
    }
    callHook(_onEnterTransitionDidFinishCallback);
    // Set after the hook and before the pass, so a child added to a running node at either point
    // gets the call once: the pass reaches one added by the hook, and attachChild serves one added
    // during the pass.
    _isTransitionFinished = true;
    passToChildren(_children, &Node::onEnterTransitionDidFinish);
    sendToLua(kNodeScriptEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (offerToScriptExtended(kNodeScriptExitTransitionDidStart)) {
        return;
    }
    callHook(_onExitTransitionDidStartCallback);
    passToChildren(_children, &Node::onExitTransitionDidStart);
    sendToLua(kNodeScriptExitTransitionDidStart);
}

void Node::onExit()
{
    if (_running) {
        --s_attachedNodeCount;
    }
    if (offerToScriptExtended(kNodeScriptExit)) {
        return;
    }
    callHook(_onExitCallback);
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onExit();
    }
    // Reverses the order of onEnter: the node stops before its children exit, so a child added
    // while they do is not entered by attachChild.
    pause();
    _running = false;
    passToChildren(_children, &Node::onExit);
    sendToLua(kNodeScriptExit);
}

// Drops the actions, scheduled calls and event listeners tied to this node, then does the same
// down the tree. Removing a child with cleanup false skips this, so they stay for when it is added
// again. The children remain attached.
void Node::cleanup()
{
    sendToLua(kNodeScriptCleanup);
    if (offerToScriptExtended(kNodeScriptCleanup)) {
        return;
    }
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
    }
    passToChildren(_children, &Node::cleanup);
}

} // namespace e2d
