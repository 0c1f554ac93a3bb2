/*
 * Binds the studio functions that take script functions, plus a few small accessors, and registers
 * the whole studio module. A script function is first turned into a handler id, which a native
 * callback captures. Timeline and loader callbacks run that id through runHandler, while armature
 * callbacks go through a LuaArmatureWrapper. The two routes differ in who releases the function:
 * the wrapper's death on the armature route, the object the handler was added to on the other. The
 * generated classes must be registered before the functions here, which are added to existing
 * class tables.
 */
#include "scripting/lua-bindings/studio/LuaStudioManual.h"

#include "2d/core/Node.h"
#include "base/Timer.h"
#include "editor-support/studio/CSLoader.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/Frame.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/generated/LuaBindingsCcs.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/studio/CustomGUIReader.h"
#include "scripting/lua-bindings/studio/LuaArmatureWrapper.h"
#include "scripting/lua-bindings/studio/LuaSkeletonNodeManual.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

#include <memory>
#include <string>

namespace e2d {

namespace {

using studio::timeline::ActionTimeline;
using studio::timeline::ActionTimelineCache;

// Looked up on each use rather than stored, so a callback that fires when there is no engine finds
// null and does nothing.
LuaStack* engineStack()
{
    LuaEngine* engine = LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

// Runs the handler with the values `push` puts on the stack, in a frame of
// its own so a callback fired from within a script call leaves that call's
// stack alone.
template <typename Push> void runHandler(int handler, int count, Push push)
{
    LuaStack* stack = engineStack();
    if (!stack || handler == 0) {
        return;
    }
    LuaStack::Frame frame(*stack);
    // push must put exactly count values on the stack, since the call takes that many as its
    // arguments: one for a frame event, none for the last frame.
    push(*stack);
    stack->executeFunctionByHandler(handler, count);
    stack->clean();
}

// A retained reference to the wrapper, released with the last copy of the
// callback that holds it.
std::shared_ptr<LuaArmatureWrapper> holdWrapper(LuaArmatureWrapper* wrapper)
{
    // create returns an autoreleased wrapper, so without this reference it could die with the pool
    // while the animation still holds the callback. Copies of the callback share this one
    // reference through the shared_ptr.
    wrapper->retain();
    return std::shared_ptr<LuaArmatureWrapper>(wrapper, [](LuaArmatureWrapper* held) { held->release(); });
}

// Wraps the script function in a LuaArmatureWrapper and gives the animation a callback that
// forwards to it. When the animation drops the last copy of that callback, the wrapper loses this
// reference, and its destructor removes the handler.
int armatureAnimationSetMovementEventCallFunc(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return luaL_error(L,
                          "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: "
                          "%d, was expecting %d\n",
                          argc, 1);
    }
    auto* animation = manual::self<studio::ArmatureAnimation>(L, "ccs.ArmatureAnimation",
                                                              "ccs.ArmatureAnimation:setMovementEventCallFunc");
    // Index 1 is the animation, so the first script argument is at 2.
    const int handler = refScriptFunction(L, 2);
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create(handler);
    if (!wrapper) {
        return 0;
    }
    // The callback holds the wrapper, which lives as long as the callback.
    const std::shared_ptr<LuaArmatureWrapper> held = holdWrapper(wrapper);
    animation->setMovementEventCallFunc(
        [held, handler](studio::Armature* armature, studio::MovementEventType kind, const std::string& movementID) {
            // With id 0 the wrapper was created without a registered handler, so there is nothing
            // to forward to.
            if (handler != 0) {
                held->movementEvent(armature, static_cast<int>(kind), movementID);
            }
        });
    return 0;
}

// Same ownership as the movement setter, but with a wrapper of its own, so an animation can have a
// movement function and a frame function that live and die separately.
int armatureAnimationSetFrameEventCallFunc(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return luaL_error(L,
                          "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: %d, "
                          "was expecting %d\n",
                          argc, 1);
    }
    auto* animation = manual::self<studio::ArmatureAnimation>(L, "ccs.ArmatureAnimation",
                                                              "ccs.ArmatureAnimation:setFrameEventCallFunc");
    const int handler = refScriptFunction(L, 2);
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create(handler);
    if (!wrapper) {
        return 0;
    }
    const std::shared_ptr<LuaArmatureWrapper> held = holdWrapper(wrapper);
    animation->setFrameEventCallFunc(
        [held, handler](studio::Bone* bone, const std::string& eventName, int originFrameIndex, int currentFrameIndex) {
            if (handler != 0) {
                held->frameEvent(bone, eventName, originFrameIndex, currentFrameIndex);
            }
        });
    return 0;
}

int boneSetIgnoreMovementBoneData(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return luaL_error(
            L, "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n",
            argc, 1);
    }
    auto* bone = manual::self<studio::Bone>(L, "ccs.Bone", "ccs.Bone:setIgnoreMovementBoneData");
    // Lua's own truth rule applies: nil and false give false, and other values give true, even the
    // number 0. The 0 passed here is the default for a missing argument.
    bone->setIgnoreMovementBoneData(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int boneGetIgnoreMovementBoneData(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 0) {
        return luaL_error(
            L, "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: %d, was expecting %d\n",
            argc, 0);
    }
    auto* bone = manual::self<studio::Bone>(L, "ccs.Bone", "ccs.Bone:getIgnoreMovementBoneData");
    tolua_pushboolean(L, bone->getIgnoreMovementBoneData());
    return 1;
}

int actionTimelineCacheGetInstance(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 0) {
        return manual::countError(L, manual::kCountF4, "ccs.ActionTimelineCache:getInstance", argc, 0);
    }
    // Pushed as a plain typed pointer, without object tracking, so the script value does not own
    // the cache.
    tolua_pushusertype(L, ActionTimelineCache::getInstance(), "ccs.ActionTimelineCache");
    return 1;
}

int actionTimelineSetFrameEventCallFunc(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return luaL_error(
            L,
            "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: %d, was expecting %d\n",
            argc, 1);
    }
    auto* action = manual::self<ActionTimeline>(L, "ccs.ActionTimeline", "ccs.ActionTimeline:setFrameEventCallFunc");
    const int handler = refScriptFunction(L, 2);
    // The callback captures only the id, not the timeline, so it adds no reference that would keep
    // the timeline alive.
    action->setFrameEventCallFunc([handler](studio::timeline::Frame* frame) {
        runHandler(handler, 1, [frame](LuaStack& stack) { stack.pushObject(frame, "ccs.Frame"); });
    });
    // Released with the timeline.
    if (handler != 0) {
        // The callback has no wrapper to own the function, so the id is tied to the timeline
        // instead. The cast to Ref matters because the registry is given the object's Ref address,
        // which may differ from the ActionTimeline address.
        ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(action), handler);
    }
    return 0;
}

int actionTimelineSetLastFrameCallFunc(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return luaL_error(
            L,
            "'setLastFrameCallFunc' function of ActionTimeline has wrong number of arguments: %d, was expecting %d\n",
            argc, 1);
    }
    auto* action = manual::self<ActionTimeline>(L, "ccs.ActionTimeline", "ccs.ActionTimeline:setLastFrameCallFunc");
    const int handler = refScriptFunction(L, 2);
    // The last-frame function gets no arguments, so the push step is empty and the count is 0.
    action->setLastFrameCallFunc([handler]() { runHandler(handler, 0, [](LuaStack&) {}); });
    if (handler != 0) {
        ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(action), handler);
    }
    return 0;
}

// Reads a path argument (a string, or a number as its text).
bool readPath(lua_State* L, int index, std::string* path)
{
    // lua_type gives the actual type, so nil, tables and booleans are refused here instead of
    // turning into the empty default text below.
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) {
        return false;
    }
    *path = tolua_tostring(L, index, "");
    return true;
}

// Takes one path and a function, or three paths and a function. The function is always the last
// argument and receives the loading progress through the wrapper.
int armatureDataManagerAddArmatureFileInfoAsync(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 2 && argc != 4) {
        return luaL_error(L,
                          "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of "
                          "arguments: %d, was expecting %d\n",
                          argc, 1);
    }
    auto* manager = manual::self<studio::ArmatureDataManager>(L, "ccs.ArmatureDataManager",
                                                              "ccs.ArmatureDataManager:addArmatureFileInfoAsync");
    std::string paths[3];
    // All arguments but the last are paths. With argc 2 only index 2 is read; with argc 4 the
    // paths are at 2, 3 and 4.
    for (int i = 0; i < argc - 1; ++i) {
        if (!readPath(L, 2 + i, &paths[i])) {
            return manual::argumentsError(L, "lua_e2d_ArmatureDataManager_addArmatureFileInfoAsync");
        }
    }
    // Self takes index 1, so the last argument is at argc + 1: 3 for the short form, 5 for the
    // long one. It is referenced only after the paths have been accepted, so a bad path leaves no
    // function behind.
    const int handler = refScriptFunction(L, argc + 1);
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create(handler);
    if (!wrapper) {
        return 0;
    }
    // The selector no longer names the class that declares the method, so the target passed with
    // it must be a LuaArmatureWrapper.
    const auto progress = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::onLoadProgress);
    if (argc == 2) {
        manager->addArmatureFileInfoAsync(paths[0], wrapper, progress);
    } else {
        manager->addArmatureFileInfoAsync(paths[0], paths[1], paths[2], wrapper, progress);
    }
    return 0;
}

int csLoaderCreateTimeline(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    if (argc != 1) {
        return manual::countError(L, manual::kCountF4, "cc.CSLoader:createTimeline", argc, 1);
    }
    // A path that is not a string gives no result.
    std::string path;
    // The type test comes first because it does not convert: a number is refused here, although
    // readPath would take it as text.
    if (lua_type(L, 2) != LUA_TSTRING || !readLuaStdString(L, 2, &path, "cc.CSLoader:createTimeline")) {
        return 0;
    }
    manual::pushObject(L, CSLoader::createTimeline(path), "ccs.ActionTimeline");
    return 1;
}

int csLoaderCreateNode(lua_State* L)
{
    const int argc = manual::argumentCount(L);
    std::string path;
    if ((argc != 1 && argc != 2) || lua_type(L, 2) != LUA_TSTRING ||
        !readLuaStdString(L, 2, &path, "cc.CSLoader:createNode")) {
        return manual::countError(L, manual::kCountF5, "cc.CSLoader:createNode", argc, 1);
    }
    // Without a function there is no handler to own, so the plain loader is enough.
    if (argc == 1) {
        manual::pushObject(L, CSLoader::createNode(path), "cc.Node");
        return 1;
    }
    const int handler = refScriptFunction(L, 3);
    // The id must exist before loading starts, as the callback captures it. It can be tied to the
    // node only afterwards, when the loader has returned one.
    Node* node = CSLoader::createNode(path, [handler](Ref* child) {
        if (child) {
            runHandler(handler, 1, [child](LuaStack& stack) { stack.pushObject(child, "cc.Ref"); });
        }
    });
    // The function is released with the node; without a node, at once.
    if (handler != 0) {
        if (node) {
            ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(node), handler);
        } else if (LuaStack* stack = engineStack()) {
            // No object exists to own the function, so nothing else would release it later.
            stack->removeScriptHandler(handler);
        }
    }
    manual::pushObject(L, node, "cc.Node");
    return 1;
}

} // namespace

// Can run on a state that lacks some of these classes, as addFunctions skips a class that is not
// registered. For the same reason, calling it before the generated registration would add nothing.
int registerStudioManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    manual::addFunctions(L, "ccs.ArmatureAnimation",
                         {{"setMovementEventCallFunc", armatureAnimationSetMovementEventCallFunc},
                          {"setFrameEventCallFunc", armatureAnimationSetFrameEventCallFunc}});
    manual::addFunctions(L, "ccs.Bone",
                         {{"setIgnoreMovementBoneData", boneSetIgnoreMovementBoneData},
                          {"getIgnoreMovementBoneData", boneGetIgnoreMovementBoneData}});
    manual::addFunctions(L, "ccs.ArmatureDataManager",
                         {{"addArmatureFileInfoAsync", armatureDataManagerAddArmatureFileInfoAsync}});
    manual::addFunctions(L, "ccs.ActionTimelineCache", {{"getInstance", actionTimelineCacheGetInstance}});
    manual::addFunctions(L, "ccs.ActionTimeline",
                         {{"setFrameEventCallFunc", actionTimelineSetFrameEventCallFunc},
                          {"setLastFrameCallFunc", actionTimelineSetLastFrameCallFunc}});
    return 0;
}

int registerCSLoaderManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    manual::addFunctions(L, "cc.CSLoader",
                         {{"createTimeline", csLoaderCreateTimeline}, {"createNode", csLoaderCreateNode}});
    return 0;
}

int register_studio_module(lua_State* L)
{
    // Remembered so that one settop removes the value of _G and whatever the registrations leave
    // behind, on both paths.
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Creates the class tables that the manual steps below extend, so it has to come first.
        register_all_e2d_studio(L);
        registerSkeletonNodeManual(L);
        registerStudioManual(L);
        registerCSLoaderManual(L);
        registerCustomGUIReader(L);
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
