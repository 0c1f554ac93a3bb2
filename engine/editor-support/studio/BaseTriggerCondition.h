#pragma once
// What a scene trigger's condition classes derive from. The system defines
// no condition of its own: a program that evaluates triggers natively
// registers its classes with the object factory, and the trigger object
// makes them by the class name a scene file gives. Main thread only.

#include "base/Ref.h"

#include <rapidjson/document.h>

namespace studio {

class BinDocLoader;
struct stExpBinNode;

class BaseTriggerCondition : public e2d::Ref {
public:
    ~BaseTriggerCondition() override = default;

    // Called once the entry was read; the result is not used.
    virtual bool init() { return true; }
    // Whether the trigger may run its actions.
    virtual bool detect() { return true; }
    // The condition's own members, from its entry of a JSON scene file.
    virtual void serialize(const rapidjson::Value& /*entry*/) {}
    // The same from a binary scene document: the entry's data node.
    virtual void serialize(BinDocLoader* /*document*/, stExpBinNode* /*data*/) {}
    // The trigger is being torn down.
    virtual void removeAll() {}

protected:
    BaseTriggerCondition() = default;
};

} // namespace studio
