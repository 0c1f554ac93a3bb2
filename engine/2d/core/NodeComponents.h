#pragma once
// A node's component set: components by name, each retained, plus the
// owner. The node creates it on its first addComponent and deletes it when
// it is destroyed. Iteration order is not defined. Main thread only.

#include <string>
#include <unordered_map>

namespace e2d {

class Component;
class Node;

class NodeComponents {
public:
    explicit NodeComponents(Node* owner) : _owner(owner) {}
    ~NodeComponents();

    // False (nothing changed) when the component is null or its name is
    // already taken; otherwise stored, retained, owned and told onAdd.
    bool add(Component* component);
    Component* get(const std::string& name) const;
    // onRemove, owner cleared, released; false when absent.
    bool remove(const std::string& name);
    // Removes every component and unschedules the owner's update; nothing
    // when empty.
    void removeAll();
    // Every component's update, with the owner held alive throughout.
    void visit(float dt);
    void onEnter();
    void onExit();
    bool isEmpty() const { return _components.empty(); }
    std::size_t size() const { return _components.size(); }

private:
    NodeComponents(const NodeComponents&) = delete;
    NodeComponents& operator=(const NodeComponents&) = delete;

    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

} // namespace e2d
