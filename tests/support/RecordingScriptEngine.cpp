/*
 * Stands in for a script engine by turning each operation it receives into a Call appended to one
 * log, in order of arrival. For events, sendEvent flattens the record for that kind into the
 * common Call fields, runs the test's hook, then answers with the result set for the kind. Queries
 * such as events and count filter the log afterwards. Script type queries only raise a counter and
 * do not appear in the log.
 */
#include "RecordingScriptEngine.h"

namespace e2d::test {

RecordingScriptEngine::RecordingScriptEngine(int scriptType) : _scriptType(scriptType) {}

RecordingScriptEngine::~RecordingScriptEngine()
{
    // The flag belongs to the test and must outlive the engine, since it is written during
    // destruction.
    if (_destroyedFlag) {
        *_destroyedFlag = true;
    }
}

std::vector<RecordingScriptEngine::Call> RecordingScriptEngine::events(ScriptEventKind kind) const
{
    // Returns copies, so the result stays usable after reset or further events. The order is that
    // of the log.
    std::vector<Call> result;
    for (const Call& call : _calls) {
        if (call.op == Op::SendEvent && call.kind == kind) {
            result.push_back(call);
        }
    }
    return result;
}

std::size_t RecordingScriptEngine::count(Op op) const
{
    std::size_t n = 0;
    for (const Call& call : _calls) {
        n += call.op == op ? 1 : 0;
    }
    return n;
}

void RecordingScriptEngine::reset()
{
    // Only the log and the query counter are cleared. Chosen event results, the hook, the pending
    // state and the destroyed flag stay as they were.
    _calls.clear();
    _scriptTypeQueries = 0;
}

int RecordingScriptEngine::getScriptType()
{
    ++_scriptTypeQueries;
    return _scriptType;
}

void RecordingScriptEngine::removeScriptObjectByObject(Ref* object)
{
    Call call(Op::RemoveScriptObject);
    call.object = object;
    _calls.push_back(call);
}

void RecordingScriptEngine::removeScriptHandler(int handlerId)
{
    Call call(Op::RemoveScriptHandler);
    call.handlerId = handlerId;
    _calls.push_back(call);
}

void RecordingScriptEngine::setScriptCallPending(bool pending)
{
    // The state is stored as well as logged, so isScriptCallPending answers with the value last
    // set here.
    _pending = pending;
    Call call(Op::SetScriptCallPending);
    call.flag = pending;
    _calls.push_back(call);
}

void RecordingScriptEngine::willDeleteObject(Ref* object)
{
    Call call(Op::WillDeleteObject);
    call.object = object;
    _calls.push_back(call);
}

int RecordingScriptEngine::sendEvent(ScriptEvent* event)
{
    Call call(Op::SendEvent);
    call.kind = event->kind;
    call.hasData = event->data != nullptr;
    // Without a record the Call keeps its defaults: null pointers, action -1 and handler id 0.
    // hasData tells that apart from a record that happens to hold such values.
    if (event->data) {
        // The kind decides which record type the untyped data pointer is cast to, so a sender must
        // pair kind and record correctly.
        switch (event->kind) {
        case ScriptEventKind::NODE:
        case ScriptEventKind::MENU_CLICKED:
        case ScriptEventKind::ACCELEROMETER:
        case ScriptEventKind::CONTROL: {
            const auto* data = static_cast<const BasicScriptEventData*>(event->data);
            call.object = data->object;
            call.extra = data->value;
            // For these two kinds a non-null value points to an int, which is copied now because
            // it may not outlive the call. For MENU_CLICKED and ACCELEROMETER the value is kept as
            // a pointer only and action stays -1.
            if ((event->kind == ScriptEventKind::NODE || event->kind == ScriptEventKind::CONTROL) && data->value) {
                call.action = *static_cast<const int*>(data->value);
            }
            break;
        }
        case ScriptEventKind::SCHEDULE: {
            const auto* data = static_cast<const ScheduleScriptEventData*>(event->data);
            call.handlerId = data->handlerId;
            call.dt = data->dt;
            call.object = data->node;
            break;
        }
        case ScriptEventKind::TOUCH: {
            const auto* data = static_cast<const TouchScriptEventData*>(event->data);
            call.action = data->action;
            call.object = data->node;
            call.touch = data->touch;
            call.extra = data->event;
            break;
        }
        case ScriptEventKind::TOUCHES: {
            const auto* data = static_cast<const TouchesScriptEventData*>(event->data);
            call.action = data->action;
            call.object = data->node;
            // Only the number of touches is kept, not the touches themselves.
            call.touchCount = data->touches.size();
            call.extra = data->event;
            break;
        }
        case ScriptEventKind::KEYPAD: {
            const auto* data = static_cast<const KeypadScriptEventData*>(event->data);
            call.action = data->keyCode;
            call.object = data->node;
            break;
        }
        case ScriptEventKind::ACTION: {
            const auto* data = static_cast<const ActionScriptEventData*>(event->data);
            call.object = data->action;
            // The event type is optional here, and -1 stands for a null pointer, the same as the
            // field's default.
            call.action = data->eventType ? *data->eventType : -1;
            call.extra = data->extra;
            break;
        }
        case ScriptEventKind::COMMON: {
            const auto* data = static_cast<const CommonScriptData*>(event->data);
            call.handlerId = data->handlerId;
            call.name = data->eventName;
            call.object = data->source;
            break;
        }
        default:
            // Records owned by later layers: only the pointer is kept.
            call.extra = event->data;
            break;
        }
    }
    // Logged before the hook runs, so the hook already finds this event in calls(). The hook is
    // given the local copy, which stays valid even if it sends further events and the log's
    // storage moves.
    _calls.push_back(call);
    if (_hook) {
        _hook(call);
    }
    // Looked up after the hook, so a result the hook sets for this kind already applies to the
    // current event. find, unlike operator[], adds no entry for kinds without a result.
    auto it = _results.find(event->kind);
    return it == _results.end() ? 0 : it->second;
}

} // namespace e2d::test
