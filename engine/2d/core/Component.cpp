/*
 * Supplies the default behaviour of a component: each notification becomes an event code passed to
 * sendScriptEvent, which forwards it only to a script engine of the secondary kind. Subclasses
 * that override a notification without calling the base version send no event for it.
 */
#include "2d/core/Component.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"

namespace e2d {

Component::Component()
{
    // The script type is read once, here. A component made before an engine is installed keeps
    // type 0.
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        _scriptType = engine->getScriptType();
    }
}

Component::~Component() = default;

Component* Component::create()
{
    auto* component = new Component();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

void Component::sendScriptEvent(int code)
{
    if (_scriptType != ScriptEngineProtocol::kScriptTypeSecondary) {
        return;
    }
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) {
        return;
    }
    // A pending call uses up this one event and clears the flag, so the next event goes out again.
    if (engine->isScriptCallPending()) {
        engine->setScriptCallPending(false);
        return;
    }
    BasicScriptEventData data(this, &code);
    ScriptEvent event(ScriptEventKind::COMPONENT, &data);
    engine->sendEvent(&event);
}

void Component::update(float /*dt*/)
{
    sendScriptEvent(kScriptUpdate);
}

bool Component::serialize(void* /*data*/)
{
    return true;
}

void Component::onEnter()
{
    sendScriptEvent(kScriptEnter);
}

void Component::onExit()
{
    sendScriptEvent(kScriptExit);
}

void Component::onAdd()
{
    sendScriptEvent(kScriptAdd);
}

void Component::onRemove()
{
    sendScriptEvent(kScriptRemove);
}

} // namespace e2d
