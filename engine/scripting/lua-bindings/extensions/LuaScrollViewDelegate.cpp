/*
 * Passes a scroll view's scroll and zoom reports on to script: both callbacks go through one
 * helper, which looks up the function registered on the view for that report and sends it as a
 * common event.
 */
#include "scripting/lua-bindings/extensions/LuaScrollViewDelegate.h"

#include "base/ScriptEvent.h"
#include "extensions/ScrollView.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"

namespace e2d {

namespace {

void sendToScrollHandler(extension::ScrollView* view, ScriptHandlerMgr::HandlerType type)
{
    if (!view)
        return;
    // Looked up at each report, so a function registered after setDelegate is found too.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(view), type);
    if (handler == 0)
        return;
    CommonScriptData data(handler, "");
    ScriptEvent event(ScriptEventKind::COMMON, &data);
    LuaEngine::getInstance()->sendEvent(&event);
}

} // namespace

LuaScrollViewDelegate::~LuaScrollViewDelegate()
{
    // A view that is being destroyed has no references left; a live one
    // must not keep calling a delegate that is gone.
    if (_view && _view->getReferenceCount() > 0 && _view->getDelegate() == this)
        _view->setDelegate(nullptr);
}

void LuaScrollViewDelegate::installOn(extension::ScrollView* view)
{
    // Not retained: the view's user object owns this delegate, and a reference back would be a
    // cycle.
    _view = view;
    view->setDelegate(this);
}

void LuaScrollViewDelegate::scrollViewDidScroll(extension::ScrollView* view)
{
    sendToScrollHandler(view, ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL);
}

void LuaScrollViewDelegate::scrollViewDidZoom(extension::ScrollView* view)
{
    sendToScrollHandler(view, ScriptHandlerMgr::HandlerType::SCROLLVIEW_ZOOM);
}

} // namespace e2d
