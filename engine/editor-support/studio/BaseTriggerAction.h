#pragma once
// What a scene trigger's action classes derive from. The system defines no
// action of its own: a program that evaluates triggers natively registers
// its classes with the object factory, and the trigger object makes them by
// the class name a scene file gives. Main thread only.

#include "base/Ref.h"

#include <rapidjson/document.h>

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class BaseTriggerAction : public e2d::Ref {
public:
    ~BaseTriggerAction() override = default;

    // Called once the entry was read; the result is not used.
    virtual bool init() { return true; }
    // Runs the action.
    virtual void done() {}
    // The action's own members, from its entry of a JSON scene file.
    virtual void serialize(const rapidjson::Value& /*entry*/) {}
    // The same from a binary scene document: the entry's data node.
    virtual void serialize(BinDocLoader* /*document*/, stExpBinNode* /*data*/) {}
    // The trigger is being torn down.
    virtual void removeAll() {}

protected:
    BaseTriggerAction() = default;
};

} // namespace studio
