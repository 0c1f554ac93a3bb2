// Hand-written script functions of nodes, the scheduler and the script
// call-function action: script handlers of node events, per-frame updates
// and scheduler entries, child enumeration, and the node setters that take a
// value in several forms.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/core/Node.h"
#include "base/Scheduler.h"
#include "scripting/lua-bindings/cc/LuaCallFunc.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <memory>

namespace e2d::manual {

namespace {

// Handlers are stored and looked up by object and type together, so registering and unregistering,
// or registering and running, have to use the same constant.
constexpr int kNodeHandlerType = static_cast<int>(ScriptHandlerMgr::HandlerType::NODE);
constexpr int kCallFuncHandlerType = static_cast<int>(ScriptHandlerMgr::HandlerType::CALLFUNC);

Node* nodeSelf(lua_State* L, const char* name)
{
    return self<Node>(L, "cc.Node", name);
}

// The registry reference of a call-function action's extra data, shared by
// the action's callback and every copy of it (clones copy the callback), so
// that the first run that hands it to the script releases it for all of
// them. An action that never delivers it releases it when the last copy of
// the callback goes.
class CallFuncExtraData {
public:
    // Takes over the registry reference; the creator must not release it as well.
    CallFuncExtraData(lua_State* L, int reference) : _state(L), _reference(reference) {}
    ~CallFuncExtraData() { release(); }
    // Two owners of one reference would release it twice, and by the second time the registry slot
    // may already hold another value. Sharing goes through the shared_ptr instead.
    CallFuncExtraData(const CallFuncExtraData&) = delete;
    CallFuncExtraData& operator=(const CallFuncExtraData&) = delete;

    // LUA_NOREF marks a released reference. A nil argument gives LUA_REFNIL, which still counts as
    // held; reading it yields nil, and luaL_unref ignores negative references.
    bool held() const { return _reference != LUA_NOREF; }
    int reference() const { return _reference; }

    void release()
    {
        if (!held()) {
            return;
        }
        // The state may be gone when an action outlives the script engine.
        LuaEngine* engine = LuaEngine::peekInstance();
        // A reference is just a number within one state's registry. If the engine now runs another
        // state, the same number could belong to an unrelated value there, so it is left alone.
        if (engine && engine->getLuaStack()->getLuaState() == _state) {
            luaL_unref(_state, LUA_REGISTRYINDEX, _reference);
        }
        // Cleared even when the state was gone, so later calls, including the one from the
        // destructor, do nothing.
        _reference = LUA_NOREF;
    }

private:
    lua_State* _state;
    int _reference;
};

// Runs one call-function action: finds the handler of this very action, pushes the target and, on
// the first delivery, the extra table, then calls the script. The action pointer serves only as a
// lookup key.
void runCallFunc(const std::shared_ptr<CallFuncExtraData>& extra, void* action, Node* target)
{
    // The running action: a clone calls its own handler id.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(action, kCallFuncHandlerType);
    // Returning here leaves the extra data held, so a run without a handler does not use it up.
    if (handler == 0) {
        return;
    }
    LuaEngine* engine = LuaEngine::getInstance();
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    LuaStack::Frame frame(*stack);
    if (target) {
        // A missing target is pushed as nil, so the extra table, if there is one, is still the
        // second argument.
        stack->pushObject(target, "cc.Node");
    } else {
        stack->pushNil();
    }
    int count = 1;
    if (extra && extra->held()) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, extra->reference());
        // Only a table is handed on. Another value is popped again so that the stack matches the
        // count: a table gives (target, table) with count 2, while the string "x" gives (target)
        // with count 1.
        if (lua_istable(L, -1)) {
            count = 2;
        } else {
            lua_pop(L, 1);
        }
    }
    // Once only: later runs (and copies) call the handler with the target.
    if (extra) {
        // The table is already on the Lua stack by now, which keeps it from being collected.
        // Releasing before the call also means that a copy of the action started from within the
        // handler finds the data already used.
        extra->release();
    }
    stack->executeFunctionByHandler(handler, count);
    stack->clean();
}

// Accepts a width and a height as two numbers, or one size value, and applies the result through
// the given setter. If an argument cannot be read the setter is not called and the script gets no
// result; otherwise the node is returned for chaining.
int nodeSetSize(lua_State* L, const char* name, void (Node::*setter)(const Size&))
{
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF2, name, argc, 1);
    }
    Node* node = nodeSelf(L, name);
    Size size;
    if (argc == 2) {
        double width = 0;
        double height = 0;
        if (!readLuaNumber(L, 2, &width, name) || !readLuaNumber(L, 3, &height, name)) {
            return 0;
        }
        size = Size(static_cast<float>(width), static_cast<float>(height));
    } else if (!readLuaSize(L, 2, &size, name)) {
        return 0;
    }
    (node->*setter)(size);
    return returnSelf(L);
}

} // namespace

int lua_e2d_Node_registerScriptHandler(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, "cc.Node:registerScriptHandler", argc, 1);
    }
    Node* node = nodeSelf(L, "cc.Node:registerScriptHandler");
    const int handler = takeHandler(L, 2);
    // The handler is stored under the node's address and the NODE type, the same pair that
    // unregisterScriptHandler uses to remove it.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(node, handler, kNodeHandlerType);
    return 0;
}

int lua_e2d_Node_unregisterScriptHandler(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, "cc.Node:unregisterScriptHandler", argc, 0);
    }
    Node* node = nodeSelf(L, "cc.Node:unregisterScriptHandler");
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(node, kNodeHandlerType);
    return 0;
}

int lua_e2d_Node_scheduleUpdateWithPriorityLua(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF1, "cc.Node:scheduleUpdateWithPriorityLua", argc, 2);
    }
    Node* node = nodeSelf(L, "cc.Node:scheduleUpdateWithPriorityLua");
    // Checked before the handler is taken, because leaving afterwards would strand a handler that
    // nobody owns. lua_isnumber also accepts numeric strings such as "5".
    if (!lua_isnumber(L, 3)) {
        return 0;
    }
    const int handler = takeHandler(L, 2);
    std::int32_t priority = 0;
    readLuaInt32(L, 3, &priority);
    node->scheduleUpdateWithPriorityLua(handler, priority);
    return 0;
}

int lua_e2d_Node_unscheduleUpdate(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, "cc.Node:unscheduleUpdate", argc, 0);
    }
    nodeSelf(L, "cc.Node:unscheduleUpdate")->unscheduleUpdate();
    return 0;
}

int lua_e2d_Node_getPosition(lua_State* L)
{
    const int argc = argumentCount(L);
    // The count leaves out the receiver, so a call with nothing on the stack, not even the node,
    // comes out below zero and is rejected too.
    if (argc < 0 || argc > 2) {
        return countError(L, kCountF9, "cc.Node:getPosition", argc, 0);
    }
    Node* node = nodeSelf(L, "cc.Node:getPosition");
    // The optional arguments only give x and y their starting values, 0 when absent; getPosition
    // then receives pointers to both, and they are returned as two numbers.
    float x = static_cast<float>(tolua_tonumber(L, 2, 0));
    float y = static_cast<float>(tolua_tonumber(L, 3, 0));
    node->getPosition(&x, &y);
    tolua_pushnumber(L, x);
    tolua_pushnumber(L, y);
    return 2;
}

// Calls the script function for the children that the node's enumeration yields for the pattern,
// and returns the node. The handler belongs to this call alone.
int lua_e2d_Node_enumerateChildren(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF2, "enumerateChildren", argc, 2);
    }
    Node* node = nodeSelf(L, "cc.Node:enumerateChildren");
    // The default covers only an absent argument. A nil or a table still yields a null pointer,
    // from which a std::string must not be built, hence the second test.
    const char* pattern = tolua_tostring(L, 2, "");
    const std::string name = pattern ? pattern : "";
    const int handler = takeHandler(L, 3);
    node->enumerateChildren(name, [L, handler](Node* child) {
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        LuaStack::Frame frame(*stack);
        pushObject(L, child, "cc.Node");
        // The script's result is turned into the enumeration's boolean: 0 becomes false and any
        // other number true.
        const int result = stack->executeFunctionByHandler(handler, 1);
        stack->clean();
        return result != 0;
    });
    // The walk is over once enumerateChildren returns, so the handler is released here and not
    // inside the callback, which may run several times.
    if (handler != 0) {
        LuaEngine::getInstance()->removeScriptHandler(handler);
    }
    pushObject(L, node, "cc.Node");
    return 1;
}

int lua_e2d_Node_setContentSize(lua_State* L)
{
    return nodeSetSize(L, "cc.Node:setContentSize", &Node::setContentSize);
}

// Takes two numbers or one point, like nodeSetSize, and leaves the anchor unchanged when an
// argument cannot be read.
int lua_e2d_Node_setAnchorPoint(lua_State* L)
{
    const char* name = "cc.Node:setAnchorPoint";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF2, name, argc, 1);
    }
    Node* node = nodeSelf(L, name);
    Vec2 point;
    if (argc == 2) {
        double x = 0;
        double y = 0;
        if (!readLuaNumber(L, 2, &x, name) || !readLuaNumber(L, 3, &y, name)) {
            return 0;
        }
        point = Vec2(static_cast<float>(x), static_cast<float>(y));
    } else if (!readLuaVec2(L, 2, &point, name)) {
        return 0;
    }
    node->setAnchorPoint(point);
    return returnSelf(L);
}

// Tries the argument as an affine transform first and as a 4x4 matrix second, so the order decides
// for a value that both readers would accept.
int lua_e2d_Node_setAdditionalTransform(lua_State* L)
{
    const char* name = "cc.Node:setAdditionalTransform";
    const int argc = argumentCount(L);
    if (argc == 1) {
        Node* node = nodeSelf(L, name);
        AffineTransform affine;
        if (readLuaAffineTransform(L, 2, &affine, name)) {
            node->setAdditionalTransform(affine);
            return returnSelf(L);
        }
        Mat4 matrix = Mat4::IDENTITY;
        if (readLuaMat4(L, 2, &matrix, name)) {
            node->setAdditionalTransform(&matrix);
            return returnSelf(L);
        }
    }
    return countError(L, kCountF2, name, argc, 1);
}

int lua_e2d_Node_setRotationQuat(lua_State* L)
{
    const char* name = "cc.Node:setRotationQuat";
    const int argc = argumentCount(L);
    if (argc == 1) {
        Node* node = nodeSelf(L, name);
        Quaternion quat;
        if (readLuaQuaternion(L, 2, &quat, name)) {
            node->setRotationQuat(quat);
            return returnSelf(L);
        }
    }
    return countError(L, kCountF2, name, argc, 1);
}

// Returns the scheduler's entry id as a number. The script has to keep it, since
// unscheduleScriptEntry identifies the entry by this id and not by the function.
int lua_e2d_Scheduler_scheduleScriptFunc(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 3) {
        return countError(L, kCountF1, "cc.Scheduler:scheduleScriptFunc", argc, 3);
    }
    auto* scheduler = self<Scheduler>(L, "cc.Scheduler", "cc.Scheduler:scheduleScriptFunc");
    const int handler = takeHandler(L, 2);
    const auto interval = static_cast<float>(tolua_tonumber(L, 3, 0));
    // Follows Lua's idea of truth, in which only nil and false are false. Passing 0 therefore
    // starts the entry paused.
    const bool paused = tolua_toboolean(L, 4, 0) != 0;
    const unsigned int entry = scheduler->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused);
    tolua_pushnumber(L, entry);
    return 1;
}

int lua_e2d_Scheduler_unscheduleScriptEntry(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, "cc.Scheduler:unscheduleScriptEntry", argc, 1);
    }
    auto* scheduler = self<Scheduler>(L, "cc.Scheduler", "cc.Scheduler:unscheduleScriptEntry");
    std::uint32_t entry = 0;
    if (!readLuaUint32(L, 2, &entry)) {
        return 0;
    }
    scheduler->unscheduleScriptEntry(entry);
    return 0;
}

int tolua_e2d_CallFunc_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2) {
        return countError(L, kCountF1, "cc.CallFunc:create", argc, 1);
    }
    const int handler = takeHandler(L, 2);
    std::shared_ptr<CallFuncExtraData> extra;
    if (argc == 2) {
        // luaL_ref pops the value it stores, so a copy is pushed first and the argument keeps its
        // place on the stack.
        lua_pushvalue(L, 3);
        extra = std::make_shared<CallFuncExtraData>(L, luaL_ref(L, LUA_REGISTRYINDEX));
    }
    // The callback holds the extra data but not the handler id. runCallFunc looks the id up from
    // the running action, which is how a clone reaches its own handler.
    auto* action = LuaCallFunc::create([extra](void* running, Node* target) { runCallFunc(extra, running, target); });
    if (!action) {
        // Only the handler needs releasing by hand. The extra data releases itself when the last
        // shared pointer to it goes.
        if (handler != 0) {
            LuaEngine::getInstance()->removeScriptHandler(handler);
        }
        lua_pushnil(L);
        return 1;
    }
    ScriptHandlerMgr::getInstance()->registerScriptHandler(action, handler, kCallFuncHandlerType);
    pushObject(L, action, "cc.CallFunc");
    return 1;
}

} // namespace e2d::manual
