#pragma once
// A named piece of behaviour attached to a node: the node tells it when it
// enters or leaves the running scene and updates it every frame. The base
// class carries the owner (not retained), the name under which the owner
// stores it, and an enabled flag that neither the node nor the set tests.
// Its notifications do nothing unless the installed script engine is of
// the secondary kind, which is then offered them as component events.
// Main thread only.

#include "base/Ref.h"

#include <string>

namespace e2d {

class Node;

class Component : public Ref {
public:
    // Event codes offered to a secondary script engine.
    enum ScriptCode : int {
        kScriptEnter = 0,
        kScriptExit = 1,
        kScriptAdd = 2,
        kScriptRemove = 3,
        kScriptUpdate = 4,
    };

    // Autoreleased; null when init fails.
    static Component* create();

    ~Component() override;

    virtual bool init() { return true; }
    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& getName() const { return _name; }
    // Does not re-key a component already stored in a node's set.
    virtual void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    virtual void setOwner(Node* owner) { _owner = owner; }

    virtual void update(float dt);
    virtual bool serialize(void* data);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

protected:
    Component();

    // Sends a component event to a secondary script engine; nothing for
    // other engines.
    void sendScriptEvent(int code);

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
    int _scriptType = 0;
};

} // namespace e2d
