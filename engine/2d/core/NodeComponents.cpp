/*
 * Stores components by name with one reference held for each, and passes the node's enter, update
 * and exit on to them. Attaching and detaching change the map before the component is told, so its
 * callbacks already see the new contents. The broadcast passes walk a retained copy instead,
 * because a callback that adds or removes a component could invalidate a live iteration.
 */
#include "2d/core/NodeComponents.h"

#include "2d/core/Component.h"
#include "2d/core/Node.h"
#include "base/Log.h"

#include <vector>

namespace e2d {

namespace {

// Components may add or remove components while being notified; each pass
// runs over a retained snapshot.
std::vector<Component*> retainedComponentSnapshot(const std::unordered_map<std::string, Component*>& map)
{
    std::vector<Component*> snapshot;
    snapshot.reserve(map.size());
    for (const auto& entry : map) {
        entry.second->retain();
        snapshot.push_back(entry.second);
    }
    return snapshot;
}

void releaseComponentSnapshot(const std::vector<Component*>& snapshot)
{
    for (Component* component : snapshot) {
        component->release();
    }
}

} // namespace

// Owner links are cleared and references dropped, but onRemove is not sent, unlike in remove and
// removeAll.
NodeComponents::~NodeComponents()
{
    for (const auto& entry : _components) {
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

bool NodeComponents::add(Component* component)
{
    if (!component) {
        log("Node::addComponent refused: null component");
        return false;
    }
    if (_components.count(component->getName()) != 0) {
        log("Node::addComponent refused: a component named \"%s\" is already attached", component->getName().c_str());
        return false;
    }
    _components.emplace(component->getName(), component);
    component->retain();
    component->setOwner(_owner);
    // Comes last, so onAdd finds the owner set and the component already in the map.
    component->onAdd();
    return true;
}

Component* NodeComponents::get(const std::string& name) const
{
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : it->second;
}

bool NodeComponents::remove(const std::string& name)
{
    auto it = _components.find(name);
    if (it == _components.end()) {
        return false;
    }
    Component* component = it->second;
    // Erased before onRemove, so the callback may attach another component under the same name.
    // The map's reference still keeps this one alive until the release below.
    _components.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

void NodeComponents::removeAll()
{
    if (_components.empty()) {
        return;
    }
    std::unordered_map<std::string, Component*> components;
    // The loop runs over a local map, so a component that an onRemove callback attaches goes into
    // _components and is not part of this pass.
    components.swap(_components);
    for (const auto& entry : components) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _owner->unscheduleUpdate();
}

void NodeComponents::visit(float dt)
{
    if (_components.empty()) {
        return;
    }
    // The node deletes this container when it is destroyed, so holding the node keeps this object
    // valid while the updates run. Its release must stay the last statement.
    _owner->retain();
    std::vector<Component*> snapshot = retainedComponentSnapshot(_components);
    for (Component* component : snapshot) {
        component->update(dt);
    }
    releaseComponentSnapshot(snapshot);
    _owner->release();
}

void NodeComponents::onEnter()
{
    std::vector<Component*> snapshot = retainedComponentSnapshot(_components);
    for (Component* component : snapshot) {
        component->onEnter();
    }
    releaseComponentSnapshot(snapshot);
}

void NodeComponents::onExit()
{
    std::vector<Component*> snapshot = retainedComponentSnapshot(_components);
    for (Component* component : snapshot) {
        component->onExit();
    }
    releaseComponentSnapshot(snapshot);
}

} // namespace e2d
