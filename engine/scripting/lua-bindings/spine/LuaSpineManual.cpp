/*
 * Adds hand-written functions to the generated skeleton animation class and carries animation
 * events into scripts. Registration runs the generated code first and then writes its own
 * functions into the class table. Registering an event handler turns a Lua function into a handler
 * id, which goes both to a listener on the node and to ScriptHandlerMgr. When the listener fires,
 * executeSpineEvent describes the event in a table and calls the script function by that id.
 */
#include "scripting/lua-bindings/spine/LuaSpineManual.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/data/EventData.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/generated/LuaBindingsSp.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/spine/LuaSkeletonAnimation.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <cmath>
#include <string>
#include <typeinfo>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

// Used for the type checks, for pushing new nodes and for finding the class table in the registry,
// so it must match the name the generated code registers.
constexpr const char* kScriptType = "sp.SkeletonAnimation";

const char* eventTypeName(spine::EventType type)
{
    switch (type) {
    case spine::EventType::Start:
        return "start";
    case spine::EventType::Interrupt:
        return "interrupt";
    case spine::EventType::End:
        return "end";
    case spine::EventType::Complete:
        return "complete";
    case spine::EventType::Dispose:
        return "dispose";
    case spine::EventType::Event:
        return "event";
    }
    // Reached when the number cast to the enumeration is none of its values.
    return "";
}

// The handler type of each event type; -1 for a number that is none.
int handlerTypeFor(int eventType)
{
    // Not a plain offset: 3 gives 68 and 4 gives 67, so eventType + 64 would swap the complete and
    // dispose handlers. Registering and unregistering both come through here and so agree on the
    // type.
    switch (eventType) {
    case 0:
        return 64;
    case 1:
        return 65;
    case 2:
        return 66;
    case 3:
        return 68;
    case 4:
        return 67;
    case 5:
        return 69;
    default:
        return -1;
    }
}

// Expects the table on top of the stack and leaves it there: with key and value pushed the table
// is at -3, and lua_rawset pops the two. The value is copied by Lua, so a c_str() pointer need not
// outlive the call.
void setField(lua_State* L, const char* key, const char* value)
{
    lua_pushstring(L, key);
    lua_pushstring(L, value);
    lua_rawset(L, -3);
}

void setField(lua_State* L, const char* key, lua_Number value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

// The node a call is made on (a live "sp.SkeletonAnimation" or derived).
// Argument 1 as a skeleton animation; null for anything else, another
// class's object included, so that a call made on it does nothing.
spine::SkeletonAnimation* selfOf(lua_State* L)
{
    return manual::object<spine::SkeletonAnimation>(L, 1, kScriptType);
}

// Installs on the node the listener of that event type, calling the script
// handler through executeSpineEvent.
void installListener(spine::SkeletonAnimation* node, int eventType, int handler)
{
    // The listeners capture a plain pointer and take no reference: they are set on this very node,
    // and a reference held from there would keep it alive by itself.
    Ref* ref = node;
    const auto type = static_cast<spine::EventType>(eventType);
    // Serves the five event types that carry no event data, hence the null event.
    auto forward = [ref, handler, type](spine::spTrackEntry* entry) {
        executeSpineEvent(ref, handler, type, entry, nullptr);
    };
    switch (type) {
    case spine::EventType::Start:
        node->setStartListener(forward);
        break;
    case spine::EventType::Interrupt:
        node->setInterruptListener(forward);
        break;
    case spine::EventType::End:
        node->setEndListener(forward);
        break;
    case spine::EventType::Complete:
        node->setCompleteListener(forward);
        break;
    case spine::EventType::Dispose:
        node->setDisposeListener(forward);
        break;
    case spine::EventType::Event:
        // This listener has a signature of its own, with the event whose values become
        // "eventData".
        node->setEventListener([ref, handler](spine::spTrackEntry* entry, spine::spEvent* event) {
            executeSpineEvent(ref, handler, spine::EventType::Event, entry, event);
        });
        break;
    }
}

int skeletonAnimationCreate(lua_State* L)
{
    // Argument 1 is what the function is called on and is not counted: create(json, atlas, 0.5)
    // has four stack slots and argc 3.
    const int argc = lua_gettop(L) - 1;
    if (argc != 2 && argc != 3) {
        return luaL_error(L,
                          "'createWithFile' function of SkeletonAnimation has wrong number of arguments: %d, "
                          "was expecting %d\n",
                          argc, 2);
    }
    // Declared after the count check because luaL_error does not return; where Lua raises errors
    // by a long jump, the strings' destructors would be skipped.
    std::string skeletonFile, atlasFile;
    double scale = 1.0;
    // The scale is read when it was given and otherwise stays 1.0. An argument that can't be read
    // ends the call with no result and no node made.
    if (!readLuaStdString(L, 2, &skeletonFile) || !readLuaStdString(L, 3, &atlasFile) ||
        (argc == 3 && !readLuaNumber(L, 4, &scale))) {
        return 0;
    }
    LuaSkeletonAnimation* node =
        LuaSkeletonAnimation::createWithFile(skeletonFile, atlasFile, static_cast<float>(scale));
    // The node may be null here, when a file was refused; the call still reports one result.
    pushLuaObject(L, kScriptType, node);
    return 1;
}

int skeletonAnimationRegisterHandler(lua_State* L)
{
    tolua_Error error{};
    // Argument 4 must be absent, so a surplus argument is reported as an error too.
    if (!tolua_isusertype(L, 1, kScriptType, 0, &error) || !isScriptFunction(L, 2, "LUA_FUNCTION", 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        tolua_error(L, "#ferror in function 'registerSpineEventHandler'.", &error);
        return 0;
    }
    // Looked up apart from the type check, since a null node must stop the call before the
    // function is referenced.
    spine::SkeletonAnimation* node = selfOf(L);
    if (!node) {
        return 0;
    }
    const int eventType = static_cast<int>(tolua_tonumber(L, 3, 0));
    const int handlerType = handlerTypeFor(eventType);
    // Another number installs nothing; its function is not kept either.
    if (handlerType < 0) {
        return 0;
    }
    // One id goes to both sides: the listener calls the function by it, and the manager files it
    // under node and handler type, where unregistering and the node's destructor look for it.
    const int handler = refScriptFunction(L, 2);
    installListener(node, eventType, handler);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(node), handler, handlerType);
    return 0;
}

int skeletonAnimationUnregisterHandler(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kScriptType, 0, &error) || !tolua_isnumber(L, 2, 0, &error) ||
        !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &error);
        return 0;
    }
    spine::SkeletonAnimation* node = selfOf(L);
    if (!node) {
        return 0;
    }
    const int handlerType = handlerTypeFor(static_cast<int>(tolua_tonumber(L, 2, 0)));
    // The listener stays; events it forwards find no function for the id.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(static_cast<Ref*>(node),
                                                             handlerType < 0 ? 64 : handlerType);
    return 0;
}

int skeletonAnimationSetBlendFunc(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) {
        // One blend table: the generated function of the renderer.
        return lua_e2d_spine_SkeletonRenderer_setBlendFunc(L);
    }
    spine::SkeletonAnimation* node = selfOf(L);
    std::int32_t source = 0, destination = 0;
    // A wrong node or factor leaves the blend function unchanged and returns nothing to the
    // script.
    if (!node || !readLuaInt32(L, 2, &source) || !readLuaInt32(L, 3, &destination)) {
        return 0;
    }
    node->setBlendFunc(BlendFunc{static_cast<GLenum>(source), static_cast<GLenum>(destination)});
    return 0;
}

// setAnimation (3 arguments) and addAnimation (3 or 4): the node itself.
int playAnimation(lua_State* L, bool queue)
{
    // The node is not counted, so adding with a delay has argc 4 and the delay in slot 5.
    const int argc = lua_gettop(L) - 1;
    if (queue ? (argc != 3 && argc != 4) : argc != 3) {
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n",
                          queue ? "addAnimation" : "setAnimation", argc, 3);
    }
    spine::SkeletonAnimation* node = selfOf(L);
    std::int32_t track = 0;
    std::string name;
    bool loop = false;
    double delay = 0.0;
    // Everything is checked before anything plays. Lua's own conversions apply to the track and
    // the name, so "1" passes as a track number, but loop must be a real boolean: nil is refused.
    // A refused call returns nothing, so a chained call on its result fails in the script.
    if (!node || !lua_isnumber(L, 2) || !readLuaInt32(L, 2, &track) || !lua_isstring(L, 3) ||
        !readLuaStdString(L, 3, &name) || !lua_isboolean(L, 4) || !readLuaBoolean(L, 4, &loop) ||
        (argc == 4 && (!lua_isnumber(L, 5) || !readLuaNumber(L, 5, &delay)))) {
        return 0;
    }
    // A queued animation without the fourth argument gets a delay of 0.
    if (queue)
        node->addAnimation(track, name, loop, static_cast<float>(delay));
    else
        node->setAnimation(track, name, loop);
    // Hands back the value the script passed in, which allows calls to be chained.
    lua_pushvalue(L, 1);
    return 1;
}

int skeletonAnimationSetAnimation(lua_State* L)
{
    return playAnimation(L, false);
}

int skeletonAnimationAddAnimation(lua_State* L)
{
    return playAnimation(L, true);
}

} // namespace

// Also returns 0 for a null entry, as the table is filled from it. The engine is peeked at on
// every event rather than kept, because a listener may fire when there is none.
int executeSpineEvent(Ref* node, int handler, spine::EventType type, spine::spTrackEntry* entry, spine::spEvent* event)
{
    LuaEngine* engine = LuaEngine::peekInstance();
    LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    lua_State* L = stack ? stack->getLuaState() : nullptr;
    if (!node || handler == 0 || !L || !entry) {
        return 0;
    }
    lua_newtable(L);
    setField(L, "type", eventTypeName(type));
    setField(L, "trackIndex", static_cast<lua_Number>(entry->trackIndex));
    setField(L, "animation", entry->animation ? entry->animation->getName().c_str() : "");
    // Whole loops played; an animation of no length has none.
    const double loops =
        entry->animationEnd > 0.0f ? std::floor(static_cast<double>(entry->trackTime) / entry->animationEnd) : 0.0;
    // A track time that is infinite or not a number would otherwise reach the script as such.
    setField(L, "loopCount", std::isfinite(loops) ? loops : 0.0);
    if (event) {
        // Key and inner table are pushed above the outer one. The setField calls fill the inner
        // table while it is on top, and the lua_rawset after them stores it in the outer table.
        lua_pushstring(L, "eventData");
        lua_newtable(L);
        setField(L, "name", event->data ? event->data->name.c_str() : "");
        setField(L, "intValue", static_cast<lua_Number>(event->intValue));
        setField(L, "floatValue", static_cast<lua_Number>(event->floatValue));
        setField(L, "stringValue", event->stringValue.c_str());
        lua_rawset(L, -3);
    }
    // The event table is the one argument.
    return stack->executeFunctionByHandler(handler, 1);
}

int register_spine_module(lua_State* L)
{
    // Every path ends at lua_settop with this height, so the branches need not pop what they push.
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Must come before the lookup below, which expects the class table to be in the registry.
        register_all_e2d_spine(L);
        lua_pushstring(L, kScriptType);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            // Written straight into the class table, these replace generated functions of the same
            // name there. The null entry ends the loop.
            const luaL_Reg functions[] = {{"create", skeletonAnimationCreate},
                                          {"registerSpineEventHandler", skeletonAnimationRegisterHandler},
                                          {"unregisterSpineEventHandler", skeletonAnimationUnregisterHandler},
                                          {"setBlendFunc", skeletonAnimationSetBlendFunc},
                                          {"addAnimation", skeletonAnimationAddAnimation},
                                          {"setAnimation", skeletonAnimationSetAnimation},
                                          {nullptr, nullptr}};
            for (const luaL_Reg* f = functions; f->name; ++f) {
                lua_pushstring(L, f->name);
                lua_pushcfunction(L, f->func);
                lua_rawset(L, -3);
            }
        }
        // Ties the C++ class that create makes to the script type, as its typeid differs from that
        // of the spine class it derives from.
        LuaTypeMaps::add(&typeid(LuaSkeletonAnimation), "SkeletonAnimation", kScriptType);
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
