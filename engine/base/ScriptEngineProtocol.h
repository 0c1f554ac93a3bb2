#pragma once
// The one pluggable script engine behind the engine. Engine code never calls
// scripts directly: it builds a ScriptEvent and hands it to sendEvent, and
// gives back script function ids it no longer needs. The script bridge adds
// its own operations in its implementation. Main thread only.

namespace e2d {

class Ref;
struct ScriptEvent;

class ScriptEngineProtocol {
public:
    // Values of getScriptType. The secondary kind gets node events offered
    // first and is told before counted objects are deleted.
    static constexpr int kScriptTypeNone = 0;
    static constexpr int kScriptTypeLua = 1;
    static constexpr int kScriptTypeSecondary = 2;

    virtual ~ScriptEngineProtocol() = default;

    virtual int getScriptType() = 0;
    // Forget the script side of a native object that is being destroyed.
    virtual void removeScriptObjectByObject(Ref* object) = 0;
    // Release the script function registered under this id.
    virtual void removeScriptHandler(int handlerId) = 0;
    // Deliver an event; the result is handler-specific, 0 when unhandled.
    virtual int sendEvent(ScriptEvent* event) = 0;

    // A flag that suppresses node events while a script call is under way.
    virtual void setScriptCallPending(bool /*pending*/) {}
    virtual bool isScriptCallPending() const { return false; }
    // Called only for engines of the secondary kind, before a Ref whose
    // count reached zero is deleted.
    virtual void willDeleteObject(Ref* /*object*/) {}
    // Hands configuration text of a kind (1: studio data such as scene
    // triggers) to the scripts; whether they took it.
    virtual bool parseConfig(int /*configType*/, const char* /*text*/) { return false; }
};

} // namespace e2d
