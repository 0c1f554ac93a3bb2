#pragma once
// A script engine for tests: records every operation and event it is sent,
// copying the event records (they live only for the duration of the call),
// and answers with results the test chooses. Install it with
// ScriptEngineManager::getInstance()->setScriptEngine(new RecordingScriptEngine)
// (the manager owns it) and read the log back through the returned pointer.

#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2d::test {

class RecordingScriptEngine : public ScriptEngineProtocol {
public:
    enum class Op {
        RemoveScriptObject,   // object
        RemoveScriptHandler,  // handlerId
        SendEvent,            // kind and the copied record fields below
        SetScriptCallPending, // flag
        WillDeleteObject,     // object
    };

    // One recorded call. Pointers are recorded, never dereferenced later:
    // the objects may be gone by the time a test reads them.
    struct Call {
        explicit Call(Op o) : op(o) {}

        Op op;
        ScriptEventKind kind = ScriptEventKind::NODE;
        const void* object = nullptr; // the Ref / node / item / action concerned
        int handlerId = 0;            // handler id (SCHEDULE, COMMON, RemoveScriptHandler)
        int action = -1;              // node action, touch phase, key code, action event type or control mask
        float dt = 0.0f;              // SCHEDULE elapsed time
        const void* touch = nullptr;  // TOUCH
        std::size_t touchCount = 0;   // TOUCHES
        const void* extra = nullptr;  // event (touch kinds), value (basic), param (ACTION)
        std::string name;             // COMMON event name
        bool flag = false;            // SetScriptCallPending
        bool hasData = false;         // the event carried a record
    };

    explicit RecordingScriptEngine(int scriptType = kScriptTypeLua);
    ~RecordingScriptEngine() override;

    // Set to true when the engine is deleted (the manager owns it).
    void setDestroyedFlag(bool* flag) { _destroyedFlag = flag; }
    // sendEvent answers this for the kind (0 unless set).
    void setEventResult(ScriptEventKind kind, int result) { _results[kind] = result; }
    // Called after each recorded event, with the record; lets a test react
    // (for example by changing the scene) while the sender is on the stack.
    void setEventHook(std::function<void(const Call&)> hook) { _hook = std::move(hook); }

    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> events(ScriptEventKind kind) const;
    std::size_t count(Op op) const;
    int scriptTypeQueries() const { return _scriptTypeQueries; }
    void reset();

    int getScriptType() override;
    void removeScriptObjectByObject(Ref* object) override;
    void removeScriptHandler(int handlerId) override;
    int sendEvent(ScriptEvent* event) override;
    void setScriptCallPending(bool pending) override;
    bool isScriptCallPending() const override { return _pending; }
    void willDeleteObject(Ref* object) override;

private:
    int _scriptType;
    bool _pending = false;
    int _scriptTypeQueries = 0;
    bool* _destroyedFlag = nullptr;
    std::map<ScriptEventKind, int> _results;
    std::function<void(const Call&)> _hook;
    std::vector<Call> _calls;
};

} // namespace e2d::test
