// The remaining hand-written "cc" functions: custom and acceleration
// listeners, the texture cache's asynchronous load and console commands that
// call script functions later, and single functions the generated form
// cannot express (two label creators under one name, output arguments,
// reversed camera and grid actions, vertex-attribute offsets).

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/console/Console.h"
#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/grid/GridAction.h"
#include "2d/motion/ActionCamera.h"
#include "2d/motion/OrbitCamera.h"
#include "2d/text/Label.h"
#include "base/Scheduler.h"
#include "base/ScriptEvent.h"
#include "base/events/Acceleration.h"
#include "base/events/EventCustom.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerCustom.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/cc/LuaEventListenerFactories.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/conversions/LuaTextConversions.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace e2d {

// Builds only the native half of the listener. The script function is bound afterwards by
// lua_e2d_EventListenerCustom_create, which stores it in ScriptHandlerMgr under EVENT_CUSTOM. The
// callback passes the same type to handleEvent, so the two places have to change together.
EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName)
{
    // The callback needs the listener it belongs to, which exists only once
    // the callback is installed.
    auto owner = std::make_shared<EventListenerCustom*>(nullptr);
    // The callback copies the shared pointer, so the cell lives as long as the last copy of the
    // callback and needs no cleanup of its own. The cell holds a plain pointer and adds no
    // reference to the listener.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, [owner](EventCustom* event) {
        BasicScriptEventData data(*owner, event);
        LuaEngine::getInstance()->handleEvent(static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_CUSTOM), &data);
    });
    *owner = listener;
    // A null result from create ends up in the cell and is returned as it is; the calling script
    // function tests for it.
    return listener;
}

// Uses the same shared cell as the custom listener, but its callback receives two pointers, the
// acceleration and the event. They travel to the script engine in one record, because
// BasicScriptEventData carries a single value pointer beside the listener.
EventListenerAcceleration* LuaEventListenerAcceleration::create()
{
    auto owner = std::make_shared<EventListenerAcceleration*>(nullptr);
    EventListenerAcceleration* listener =
        EventListenerAcceleration::create([owner](Acceleration* acceleration, Event* event) {
            // Both the record and the data around it live on this stack frame, so their addresses
            // are valid only until handleEvent returns.
            LuaAccelerationEventRecord record{acceleration, event};
            BasicScriptEventData data(*owner, &record);
            LuaEngine::getInstance()->handleEvent(static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_ACC), &data);
        });
    *owner = listener;
    return listener;
}

namespace manual {

namespace {

// A string, or a number's text; anything else is the empty string.
std::string textOrEmpty(lua_State* L, int index)
{
    // A missing argument has the type LUA_TNONE, so it also falls through to the empty string.
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        std::size_t length = 0;
        // lua_tolstring turns a number into a string in its stack slot, so 12 is read as "12" and
        // the argument stays a string afterwards. The explicit length keeps zero bytes inside the
        // text.
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
    }
    return std::string();
}

// The type name both checks the receiver and labels the reversed action, so Action and type have
// to name the same class. A caller that mixed them would have the receiver cast to the wrong type.
template <typename Action> int reverseOf(lua_State* L, const char* type, const char* name)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF2, name, argc, 0);
    }
    Action* action = self<Action>(L, type, name);
    pushObject(L, action->reverse(), type);
    return 1;
}

// Compares only the handler id and ignores the first half of the pair, because console handlers
// are stored through addCustomHandler, where the caller chooses no type. The object serves purely
// as a lookup key and is not dereferenced here.
bool handlerRecordedFor(void* object, int handler)
{
    const auto* pairs = ScriptHandlerMgr::getInstance()->handlersOf(object);
    // A null list means nothing is recorded for the object, which is treated like a list without
    // the handler.
    if (!pairs) {
        return false;
    }
    for (const auto& pair : *pairs) {
        if (pair.second == handler) {
            return true;
        }
    }
    return false;
}

// Runs a console command's script function on the main thread, while the
// console still holds the handler (it is dropped with the console).
void runConsoleCommand(Console* console, int handler, int fd, const std::string& args)
{
    // The call was queued earlier, so the engine or the console may have gone in the meantime.
    // peekInstance is used because its result can be null, and the console pointer goes only into
    // the lookup, so a stale one is not followed.
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine || !handlerRecordedFor(console, handler)) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    LuaStack::Frame frame(*stack);
    // The script function receives the descriptor first and the argument text second; the 2 passed
    // below has to match the number of values pushed here.
    lua_pushnumber(L, fd);
    lua_pushlstring(L, args.data(), args.size());
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();
}

} // namespace

int lua_e2d_EventListenerCustom_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF1, "cc.EventListenerCustom:create", argc, 2);
    }
    const std::string eventName = textOrEmpty(L, 2);
    // The handler is taken before the listener exists, so this function is responsible for it
    // until registerScriptHandler takes it over. The failure branch therefore has to remove it,
    // unless it is 0, which stands for no handler.
    const int handler = takeHandler(L, 3);
    EventListenerCustom* listener = LuaEventListenerCustom::create(eventName);
    if (!listener) {
        if (handler != 0) {
            LuaEngine::getInstance()->removeScriptHandler(handler);
        }
        lua_pushnil(L);
        return 1;
    }
    // Has to follow create, since the listener's address is the key under which the handler is
    // stored.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        listener, handler, static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_CUSTOM));
    pushObject(L, listener, "cc.EventListenerCustom");
    return 1;
}

// The class itself sits at index 1 and is not counted, so create(f) has a count of 1 and finds f
// at index 2. A failed creation gives the handler back and returns nil, as for the custom
// listener.
int lua_e2d_EventListenerAcceleration_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, "cc.EventListenerAcceleration:create", argc, 1);
    }
    const int handler = takeHandler(L, 2);
    EventListenerAcceleration* listener = LuaEventListenerAcceleration::create();
    if (!listener) {
        if (handler != 0) {
            LuaEngine::getInstance()->removeScriptHandler(handler);
        }
        lua_pushnil(L);
        return 1;
    }
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler,
                                                           static_cast<int>(ScriptHandlerMgr::HandlerType::EVENT_ACC));
    pushObject(L, listener, "cc.EventListenerAcceleration");
    return 1;
}

int lua_e2d_ActionCamera_reverse(lua_State* L)
{
    return reverseOf<ActionCamera>(L, "cc.ActionCamera", "cc.ActionCamera:reverse");
}

int lua_e2d_GridAction_reverse(lua_State* L)
{
    return reverseOf<GridAction>(L, "cc.GridAction", "cc.GridAction:reverse");
}

// Serves two forms whose argument counts overlap, so the types decide. With ("Hi", "a.ttf", 24)
// the top is 4 and indexes 2 to 4 are string, string and number, which selects the file form. With
// (config, "Hi", 1) the table at index 2 fails the string check and the config form is tried.
int lua_e2d_Label_createWithTTF(lua_State* L)
{
    const char* name = "cc.Label:createWithTTF";
    const int top = lua_gettop(L);
    tolua_Error error{};
    // The top includes the class at index 1, so 4 to 7 means three to six arguments. A 1 as the
    // third parameter of a tolua check marks the argument as optional: dimensions and both
    // alignments may be left out.
    const bool fileForm = tolua_isusertable(L, 1, "cc.Label", 0, &error) && top >= 4 && top <= 7 &&
                          tolua_isstring(L, 2, 0, &error) && tolua_isstring(L, 3, 0, &error) &&
                          tolua_isnumber(L, 4, 0, &error) && tolua_istable(L, 5, 1, &error) &&
                          tolua_isnumber(L, 6, 1, &error) && tolua_isnumber(L, 7, 1, &error);
    if (fileForm) {
        const std::string text = tolua_tostring(L, 2, "");
        const std::string fontFile = tolua_tostring(L, 3, "");
        const auto fontSize = static_cast<float>(tolua_tonumber(L, 4, 0));
        Size dimensions = Size::ZERO;
        // The optional check above also passes when the argument is absent, so the table is tested
        // again before it is read. Without one the dimensions stay Size::ZERO.
        if (lua_istable(L, 5)) {
            readLuaSize(L, 5, &dimensions, name);
        }
        const auto hAlignment = static_cast<TextHAlignment>(toInt32(tolua_tonumber(L, 6, 0)));
        const auto vAlignment = static_cast<TextVAlignment>(toInt32(tolua_tonumber(L, 7, 0)));
        pushObject(L, Label::createWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment), "cc.Label");
        return 1;
    }
    const int argc = argumentCount(L);
    // This form takes the config and the text, then optionally an alignment and a maximum line
    // width.
    if (argc < 2 || argc > 4) {
        return countError(L, kCountF4, name, argc, 2);
    }
    TTFConfig config;
    std::string text;
    if (!readLuaTTFConfig(L, 2, &config, name) || !readLuaStdString(L, 3, &text, name)) {
        return 0;
    }
    // An absent alignment becomes 1 here, while the file form falls back to 0. Making the defaults
    // equal would change the layout of existing scripts' labels.
    const auto hAlignment = static_cast<TextHAlignment>(toInt32(tolua_tonumber(L, 4, 1)));
    const std::int32_t maxLineWidth = toInt32(tolua_tonumber(L, 5, 0));
    pushObject(L, Label::createWithTTF(config, text, hAlignment, maxLineWidth), "cc.Label");
    return 1;
}

int lua_e2d_Console_wait(lua_State* L)
{
    const char* name = "cc.Console:wait";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF5, name, argc, 1);
    }
    // Called only for its check of the receiver; the wait itself does not use the console.
    self<Console>(L, "cc.Console", name);
    std::int32_t seconds = 0;
    if (!readLuaInt32(L, 2, &seconds, name)) {
        return 0;
    }
    // Blocks the calling thread for whole seconds, so nothing else on that thread runs meanwhile.
    // Zero and negative values return at once.
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
    return 0;
}

int lua_e2d_Console_send(lua_State* L)
{
    const char* name = "cc.Console:send";
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF5, name, argc, 2);
    }
    auto* console = self<Console>(L, "cc.Console", name);
    std::int32_t fd = 0;
    std::string text;
    // The two results are kept apart so that the second argument is read even when the first
    // fails; joining the calls with && would skip it. Text is sent only if both succeed.
    const bool fdRead = readLuaInt32(L, 2, &fd, name);
    const bool textRead = readLuaStdString(L, 3, &text, name);
    if (fdRead && textRead) {
        console->sendToClient(fd, text.data(), text.size());
    }
    return 0;
}

// Reads a description table with the fields "name" and "help" and ties the script function to a
// command of that name. The function is not called here: each command travels from the worker
// thread through the scheduler to runConsoleCommand.
int lua_e2d_Console_addCommand(lua_State* L)
{
    const char* name = "cc.Console:addCommand";
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF5, name, argc, 2);
    }
    auto* console = self<Console>(L, "cc.Console", name);
    ValueMap description;
    // The handler is taken only after the description has been read, so a bad description leaves
    // no handler behind. The console is returned for chaining either way.
    if (lua_istable(L, 2) && readLuaValueMap(L, 2, &description, name)) {
        // Uses find so that a missing field yields an empty string without being inserted into the
        // map.
        const auto text = [&description](const char* key) {
            auto it = description.find(key);
            return it == description.end() ? std::string() : it->second.asString();
        };
        const int handler = takeHandler(L, 3);
        // This is the record that handlerRecordedFor searches later. Without it runConsoleCommand
        // would return before calling the script.
        ScriptHandlerMgr::getInstance()->addCustomHandler(console, handler);
        // The console calls commands on its worker thread; the script
        // function runs on the main thread, through the scheduler.
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        // The scheduler is looked up beforehand and captured, so the worker thread does not have
        // to go through the Director.
        console->addCommand(Console::Command(text("name"), text("help"),
                                             [console, handler, scheduler](int fd, const std::string& args) {
                                                 // The inner callback captures args by value; the
                                                 // outer parameter is only a reference and may be
                                                 // gone when the main thread gets to run this.
                                                 scheduler->performFunctionInEngineThread([console, handler, fd, args] {
                                                     runConsoleCommand(console, handler, fd, args);
                                                 });
                                             }));
    }
    return returnSelf(L);
}

int lua_e2d_GLProgramState_setVertexAttribPointer(lua_State* L)
{
    const char* name = "cc.GLProgramState:setVertexAttribPointer";
    const int argc = argumentCount(L);
    if (argc != 6) {
        return countError(L, kCountF2, name, argc, 6);
    }
    auto* state = self<GLProgramState>(L, "cc.GLProgramState", name);
    std::string attribute;
    std::int32_t size = 0;
    std::uint32_t type = 0;
    bool normalized = false;
    std::int32_t stride = 0;
    std::int64_t offset = 0;
    // In the lines that follow, the reader stands to the left of && so that it runs even after an
    // earlier failure. With ok on the left, the first failure would skip the remaining arguments.
    bool ok = readLuaStdString(L, 2, &attribute, name);
    ok = readLuaInt32(L, 3, &size, name) && ok;
    ok = readLuaUint32(L, 4, &type, name) && ok;
    ok = readLuaBoolean(L, 5, &normalized, name) && ok;
    ok = readLuaInt32(L, 6, &stride, name) && ok;
    ok = readLuaLong(L, 7, &offset, name) && ok;
    if (!ok) {
        return 0;
    }
    // OpenGL takes the offset into a bound vertex buffer in the form of a pointer, which a script
    // cannot express. The number is therefore converted through intptr_t: an offset of 12 becomes
    // the pointer value 12.
    state->setVertexAttribPointer(attribute, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                                  reinterpret_cast<GLvoid*>(static_cast<std::intptr_t>(offset)));
    return returnSelf(L);
}

// The native method works through three pointers, so the script's arguments seed local variables
// and the values left in them are returned as three results, in the order radius, zenith, azimuth.
int lua_e2d_OrbitCamera_sphericalRadius(lua_State* L)
{
    const char* name = "cc.OrbitCamera:sphericalRadius";
    const int argc = argumentCount(L);
    if (argc != 3) {
        return countError(L, kCountF2, name, argc, 3);
    }
    auto* camera = self<OrbitCamera>(L, "cc.OrbitCamera", name);
    auto radius = static_cast<float>(tolua_tonumber(L, 2, 0));
    auto zenith = static_cast<float>(tolua_tonumber(L, 3, 0));
    auto azimuth = static_cast<float>(tolua_tonumber(L, 4, 0));
    camera->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

int lua_e2d_TextureCache_addImageAsync(lua_State* L)
{
    const char* name = "cc.TextureCache:addImageAsync";
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF6, name, argc, 2);
    }
    auto* cache = self<TextureCache>(L, "cc.TextureCache", name);
    const std::string path = textOrEmpty(L, 2);
    const int handler = takeHandler(L, 3);
    // The load may finish long after this function has returned, so the callback carries the
    // handler id by value and fetches the engine again when it runs.
    cache->addImageAsync(path, [L, handler](Texture2D* texture) {
        LuaEngine* engine = LuaEngine::getInstance();
        LuaStack* stack = engine->getLuaStack();
        {
            // The inner block ends the stack frame before the handler is removed below.
            LuaStack::Frame frame(*stack);
            pushObject(L, texture, "cc.Texture2D");
            stack->executeFunctionByHandler(handler, 1);
            stack->clean();
        }
        // One load makes one call, so the handler is dropped right after it. If the callback ever
        // ran twice, the second run would use a removed id.
        engine->removeScriptHandler(handler);
    });
    return 0;
}

} // namespace manual
} // namespace e2d
