#include "base/ScriptEngineManager.h"

#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"

#include <cstdio>
#include <new>

namespace e2d {

namespace {

ScriptEngineManager* s_scriptEngineManager = nullptr;

int sendNodeEvent(ScriptEngineProtocol* engine, Ref* node, int action)
{
    BasicScriptEventData data(node, &action);
    ScriptEvent event(ScriptEventKind::NODE, &data);
    return engine->sendEvent(&event);
}

} // namespace

CommonScriptData::CommonScriptData(int handler, const char* name, Ref* sourceObject, const char* className)
    : handlerId(handler), source(sourceObject)
{
    std::snprintf(eventName, sizeof(eventName), "%s", name ? name : "");
    std::snprintf(sourceClassName, sizeof(sourceClassName), "%s", className ? className : "");
}

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (!s_scriptEngineManager) {
        s_scriptEngineManager = new (std::nothrow) ScriptEngineManager();
    }
    return s_scriptEngineManager;
}

void ScriptEngineManager::destroyInstance()
{
    delete s_scriptEngineManager;
    s_scriptEngineManager = nullptr;
}

ScriptEngineProtocol* ScriptEngineManager::getInstalledEngine()
{
    return s_scriptEngineManager ? s_scriptEngineManager->_engine : nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine)
{
    if (engine == _engine) {
        return;
    }
    removeScriptEngine();
    _engine = engine;
}

void ScriptEngineManager::removeScriptEngine()
{
    // Cleared before the delete so objects freed by the engine's destructor
    // do not call back into a half-destroyed engine.
    ScriptEngineProtocol* old = _engine;
    _engine = nullptr;
    delete old;
}

// An object sends to the scripts only when it was made while an engine was
// installed (it takes its script type from that engine), and the program
// takes its engine away only as it ends: an event with no engine to go to
// comes from an object outliving the scripts as it is cleaned up at the end,
// with nobody left to tell. The senders answer "not handled" without a word.
int ScriptEngineManager::sendNodeEventToLua(Ref* node, int action)
{
    ScriptEngineProtocol* engine = getInstalledEngine();
    return engine ? sendNodeEvent(engine, node, action) : 0;
}

bool ScriptEngineManager::sendNodeEventToScript(Ref* node, int action)
{
    ScriptEngineProtocol* engine = getInstalledEngine();
    if (!engine || engine->isScriptCallPending()) {
        return false;
    }
    return sendNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptExtended(Ref* node, int action)
{
    ScriptEngineProtocol* engine = getInstalledEngine();
    if (!engine) {
        return false;
    }
    if (engine->isScriptCallPending()) {
        engine->setScriptCallPending(false);
        return false;
    }
    return sendNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendActionEventToScript(Ref* action, int eventType, void* param)
{
    ScriptEngineProtocol* engine = getInstalledEngine();
    if (!engine) {
        return false;
    }
    ActionScriptEventData data(action, &eventType, param);
    ScriptEvent event(ScriptEventKind::ACTION, &data);
    return engine->sendEvent(&event) != 0;
}

} // namespace e2d
