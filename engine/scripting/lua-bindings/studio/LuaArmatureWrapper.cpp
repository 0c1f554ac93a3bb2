/*
 * Carries armature callbacks to one script function. The handler id is kept in ScriptHandlerMgr
 * under the wrapper's address, not in the wrapper, so the event methods only pass their arguments
 * with a kind number to sendArmatureEvent, which looks the function up and sends the event through
 * LuaEngine.
 */
#include "scripting/lua-bindings/studio/LuaArmatureWrapper.h"

#include "base/ScriptEvent.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"

#include <new>

namespace e2d {

namespace {

constexpr int kArmatureEvent = static_cast<int>(ScriptHandlerMgr::HandlerType::ARMATURE_EVENT);

// The type behind data depends on kind: LuaArmatureMovementData for 0, LuaArmatureFrameData for 1,
// a float for 2. Each is a local or parameter of the caller, so the pointer is good only until
// this call returns.
void sendArmatureEvent(LuaArmatureWrapper* wrapper, int kind, void* data)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine || ScriptHandlerMgr::getInstance()->getObjectHandler(wrapper, kArmatureEvent) == 0) {
        return;
    }
    LuaArmatureEventRecord record{kind, data};
    BasicScriptEventData event(wrapper, &record);
    engine->handleEvent(kArmatureEvent, &event);
}

} // namespace

LuaArmatureWrapper* LuaArmatureWrapper::create(int handler)
{
    auto* wrapper = new (std::nothrow) LuaArmatureWrapper();
    if (!wrapper) {
        return nullptr;
    }
    wrapper->autorelease();
    if (handler != 0) {
        ScriptHandlerMgr::getInstance()->registerScriptHandler(wrapper, handler, kArmatureEvent);
    }
    return wrapper;
}

LuaArmatureWrapper::~LuaArmatureWrapper()
{
    // The entries are keyed by this address, so they must go before the address can be reused.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaArmatureWrapper::onLoadProgress(float progress)
{
    sendArmatureEvent(this, 2, &progress);
}

void LuaArmatureWrapper::movementEvent(Ref* armature, int movementType, const std::string& movementId)
{
    LuaArmatureMovementData data{armature, movementType, movementId};
    sendArmatureEvent(this, 0, &data);
}

void LuaArmatureWrapper::frameEvent(Ref* bone, const std::string& frameEventName, int originFrameIndex,
                                    int currentFrameIndex)
{
    LuaArmatureFrameData data{bone, frameEventName, originFrameIndex, currentFrameIndex};
    sendArmatureEvent(this, 1, &data);
}

} // namespace e2d
