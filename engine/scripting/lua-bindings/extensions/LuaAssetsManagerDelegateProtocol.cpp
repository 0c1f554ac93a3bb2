/*
 * Turns the updater's three callbacks into script calls through one helper, which checks that a
 * function is registered on this object and sends the event to LuaEngine; installOn connects the
 * object to its updater, and the destructor disconnects it.
 */
#include "scripting/lua-bindings/extensions/LuaAssetsManagerDelegateProtocol.h"

#include "base/ScriptEvent.h"
#include "network/AssetsManager.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"

namespace e2d {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

void reportToUpdaterHandler(Ref* delegate, HandlerType type, int value)
{
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(delegate, type) == 0)
        return;
    // The data points at the value parameter, so it is good only until this function returns.
    BasicScriptEventData data(delegate, &value);
    LuaEngine::getInstance()->handleEvent(static_cast<int>(type), &data);
}

} // namespace

LuaAssetsManagerDelegateProtocol::~LuaAssetsManagerDelegateProtocol()
{
    if (_manager && _manager->getReferenceCount() > 0 && _manager->getDelegate() == this)
        _manager->setDelegate(nullptr);
}

void LuaAssetsManagerDelegateProtocol::installOn(extension::AssetsManager* manager)
{
    // Plain pointer, no reference: the updater's user object owns this delegate, so holding the
    // updater too would make a cycle.
    _manager = manager;
    manager->setDelegate(this);
}

void LuaAssetsManagerDelegateProtocol::onProgress(int percent)
{
    reportToUpdaterHandler(this, HandlerType::ASSETSMANAGER_PROGRESS, percent);
}

void LuaAssetsManagerDelegateProtocol::onSuccess()
{
    reportToUpdaterHandler(this, HandlerType::ASSETSMANAGER_SUCCESS, 0);
}

void LuaAssetsManagerDelegateProtocol::onError(ErrorCode errorCode)
{
    reportToUpdaterHandler(this, HandlerType::ASSETSMANAGER_ERROR, static_cast<int>(errorCode));
}

} // namespace e2d
