// Registration of the GL script pieces: the class cc.GLNode with its draw
// handler, the module cc.DrawPrimitives of immediate drawing functions, and
// the "gl" module (LuaGLModule.cpp).

#include "scripting/lua-bindings/gl/LuaGLSupport.h"

#include "2d/draw/DrawPrimitives.h"
#include "2d/motion/PointArray.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/gl/GLNode.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <algorithm>
#include <vector>

namespace e2d {

namespace luagl {

// Walks the kinds from the starting stack index and then demands that no argument follows. For
// {Table, Number} starting at 1 it checks indexes 1 and 2, and anything at 3 is an error. A
// mismatch raises a script error through tolua_error, which does not return, so callers can read
// their arguments without further tests.
void checkArguments(lua_State* L, const char* message, std::initializer_list<Arg> kinds, int first)
{
    tolua_Error error{};
    int index = first;
    for (Arg kind : kinds) {
        bool ok = false;
        switch (kind) {
        case Arg::Number:
            // The 0 after the index makes the argument required; the optional kinds below pass 1,
            // which accepts an argument that is not there.
            ok = tolua_isnumber(L, index, 0, &error) != 0;
            break;
        case Arg::Table:
            ok = tolua_istable(L, index, 0, &error) != 0;
            break;
        case Arg::String:
            ok = tolua_isstring(L, index, 0, &error) != 0;
            break;
        case Arg::Boolean:
            ok = tolua_isboolean(L, index, 0, &error) != 0;
            break;
        case Arg::OptionalNumber:
            ok = tolua_isnumber(L, index, 1, &error) != 0;
            break;
        case Arg::OptionalTable:
            ok = tolua_istable(L, index, 1, &error) != 0;
            break;
        }
        if (!ok) {
            tolua_error(L, message, &error);
        }
        ++index;
    }
    if (!tolua_isnoobj(L, index, &error)) {
        tolua_error(L, message, &error);
    }
}

// For wrong values found inside an argument, where no tolua check has filled the error record. The
// 0 is for callers that return the result; tolua_error raises before it is reached.
int argumentError(lua_State* L, const char* message, int index, const char* expected)
{
    tolua_Error error{};
    error.index = index;
    error.array = 0;
    error.type = expected;
    tolua_error(L, message, &error);
    return 0;
}

// Reads the message bound to the running C function as its first upvalue; called from a function
// without one, it falls back to the general text.
const char* messageOf(lua_State* L)
{
    const char* message = lua_tostring(L, lua_upvalueindex(1));
    return message ? message : "#ferror in function 'gl'.";
}

bool blockCount(double value, std::size_t elementSize, std::uint64_t* count)
{
    // Written as a negation so that NaN fails too. The size test is done in double before the
    // cast, so a huge value is refused and not converted out of range. With elements of 4 bytes,
    // 2.9 is tested as 11.6 bytes and becomes a count of 2; -0.5 passes the lower bound and
    // becomes 0; -1 is refused. On refusal the count is left untouched.
    if (!(value > -1) || value * static_cast<double>(elementSize) >= static_cast<double>(kMaxBlockBytes)) {
        return false;
    }
    *count = value > 0 ? static_cast<std::uint64_t>(value) : 0;
    return true;
}

double numberEntry(lua_State* L, int table, std::uint64_t i)
{
    // A raw read, so metamethods are not run; a missing entry gives 0. The stack is left as it
    // was.
    lua_rawgeti(L, table, static_cast<int>(i));
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

} // namespace luagl

namespace {

using luagl::Arg;
using luagl::checkArguments;

// A point table {x, y}; missing fields read as 0.
Vec2 pointAt(lua_State* L, int index)
{
    // The index must be positive: the first push would shift a negative one. Afterwards x lies at
    // -2 and y at -1.
    lua_getfield(L, index, "x");
    lua_getfield(L, index, "y");
    const Vec2 point(static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1)));
    lua_pop(L, 2);
    return point;
}

// A colour table {r, g, b, a} of floats; missing fields read as 0.
Color4F colorAt(lua_State* L, int index)
{
    float channels[4];
    const char* keys[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, index, keys[i]);
        channels[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return Color4F(channels[0], channels[1], channels[2], channels[3]);
}

// Entries 1..count of the point table in argument 1; the first entry that
// is not a table raises the function's message. Empty for a count of 0.
std::vector<Vec2> countedPoints(lua_State* L, const char* message)
{
    const std::uint32_t count = manual::toUint32(lua_tonumber(L, 2));
    std::vector<Vec2> points;
    if (count == 0) {
        return points;
    }
    // An entry past the table's end is not a table: no block for those.
    const std::size_t length = lua_objlen(L, 1);
    // Reserves by the shorter of the two: a count of a million on a plain table of 3 entries
    // reserves 3, and the loop raises the error at entry 4.
    points.reserve(std::min<std::size_t>(count, length));
    for (std::uint32_t i = 1; i <= count; ++i) {
        lua_pushnumber(L, i);
        // Honours an __index metamethod, so a table may supply entries beyond its raw length; the
        // reserved size is then only a start and push_back grows it.
        lua_gettable(L, 1);
        if (!lua_istable(L, -1)) {
            luagl::argumentError(L, message, lua_gettop(L), "table");
        }
        points.push_back(pointAt(L, lua_gettop(L)));
        lua_pop(L, 1);
    }
    return points;
}

// The whole point table in argument 1 as a PointArray; null when an entry
// is not a table, the table is empty or no array could be made.
PointArray* pointArrayAt(lua_State* L)
{
    std::vector<Vec2> points;
    if (!readLuaVec2Array(L, 1, &points)) {
        return nullptr;
    }
    return manual::pointArrayOf(points);
}

std::uint8_t colorByte(lua_State* L, int index)
{
    // Clamped before narrowing: 300 becomes 255 and -5 becomes 0, where the bare cast would wrap
    // 300 to 44.
    const std::int32_t value = manual::toInt32(lua_tonumber(L, index));
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The drawing functions go through the engine's GL state cache, which the
// "gl" functions bypass: each brings the cache up to date with GL first.
int drawPoint(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawPoint'.", {Arg::Table});
    GL::syncStateCache();
    DrawPrimitives::drawPoint(pointAt(L, 1));
    return 0;
}

int drawPoints(lua_State* L)
{
    const char* message = "#ferror in function 'drawPoints'.";
    checkArguments(L, message, {Arg::Table, Arg::Number});
    // The points are read in full before GL is touched, so a bad entry raises its error with
    // nothing drawn.
    const std::vector<Vec2> points = countedPoints(L, message);
    // A count of 0 draws nothing and skips the cache sync.
    if (!points.empty()) {
        GL::syncStateCache();
        DrawPrimitives::drawPoints(points.data(), static_cast<unsigned int>(points.size()));
    }
    return 0;
}

int drawLine(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawLine'.", {Arg::Table, Arg::Table});
    GL::syncStateCache();
    // C++ leaves the order of these two reads open; it does not matter, since pointAt leaves the
    // stack as it found it.
    DrawPrimitives::drawLine(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawRect(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawRect'.", {Arg::Table, Arg::Table});
    GL::syncStateCache();
    DrawPrimitives::drawRect(pointAt(L, 1), pointAt(L, 2));
    return 0;
}

int drawSolidRect(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawSolidRect'.", {Arg::Table, Arg::Table, Arg::Table});
    GL::syncStateCache();
    DrawPrimitives::drawSolidRect(pointAt(L, 1), pointAt(L, 2), colorAt(L, 3));
    return 0;
}

int drawPoly(lua_State* L)
{
    const char* message = "#ferror in function 'ccDrawPoly'.";
    checkArguments(L, message, {Arg::Table, Arg::Number, Arg::Boolean});
    const std::vector<Vec2> points = countedPoints(L, message);
    if (!points.empty()) {
        GL::syncStateCache();
        DrawPrimitives::drawPoly(points.data(), static_cast<unsigned int>(points.size()), lua_toboolean(L, 3) != 0);
    }
    return 0;
}

int drawSolidPoly(lua_State* L)
{
    const char* message = "#ferror in function 'drawSolidPoly'.";
    checkArguments(L, message, {Arg::Table, Arg::Number, Arg::Table});
    const std::vector<Vec2> points = countedPoints(L, message);
    if (!points.empty()) {
        GL::syncStateCache();
        DrawPrimitives::drawSolidPoly(points.data(), static_cast<unsigned int>(points.size()), colorAt(L, 3));
    }
    return 0;
}

int drawCircle(lua_State* L)
{
    checkArguments(
        L, "#ferror in function 'drawCircle'.",
        {Arg::Table, Arg::Number, Arg::Number, Arg::Number, Arg::Boolean, Arg::OptionalNumber, Arg::OptionalNumber});
    // Scales are chosen by argument count: with 5 arguments both are 1, with 6 only scaleX is
    // read, with 7 both are.
    const float scaleX = lua_gettop(L) >= 6 ? luagl::floatAt(L, 6) : 1.0f;
    const float scaleY = lua_gettop(L) >= 7 ? luagl::floatAt(L, 7) : 1.0f;
    GL::syncStateCache();
    DrawPrimitives::drawCircle(pointAt(L, 1), luagl::floatAt(L, 2), luagl::floatAt(L, 3), luagl::unsignedAt(L, 4),
                               lua_toboolean(L, 5) != 0, scaleX, scaleY);
    return 0;
}

int drawSolidCircle(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawSolidCircle'.",
                   {Arg::Table, Arg::Number, Arg::Number, Arg::Number, Arg::OptionalNumber, Arg::OptionalNumber});
    // One index lower than in drawCircle, as there is no boolean before the scales.
    const float scaleX = lua_gettop(L) >= 5 ? luagl::floatAt(L, 5) : 1.0f;
    const float scaleY = lua_gettop(L) >= 6 ? luagl::floatAt(L, 6) : 1.0f;
    GL::syncStateCache();
    DrawPrimitives::drawSolidCircle(pointAt(L, 1), luagl::floatAt(L, 2), luagl::floatAt(L, 3), luagl::unsignedAt(L, 4),
                                    scaleX, scaleY);
    return 0;
}

int drawQuadBezier(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawQuadBezier'.", {Arg::Table, Arg::Table, Arg::Table, Arg::Number});
    GL::syncStateCache();
    DrawPrimitives::drawQuadBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), luagl::unsignedAt(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawCubicBezier'.",
                   {Arg::Table, Arg::Table, Arg::Table, Arg::Table, Arg::Number});
    GL::syncStateCache();
    DrawPrimitives::drawCubicBezier(pointAt(L, 1), pointAt(L, 2), pointAt(L, 3), pointAt(L, 4),
                                    luagl::unsignedAt(L, 5));
    return 0;
}

int drawCatmullRom(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawCatmullRom'.", {Arg::Table, Arg::Number});
    // A null array ends the call quietly: unlike with countedPoints, an entry of the wrong type
    // here draws nothing and raises no error.
    if (PointArray* points = pointArrayAt(L)) {
        GL::syncStateCache();
        DrawPrimitives::drawCatmullRom(points, luagl::unsignedAt(L, 2));
    }
    return 0;
}

int drawCardinalSpline(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawCardinalSpline'.", {Arg::Table, Arg::Number, Arg::Number});
    if (PointArray* points = pointArrayAt(L)) {
        GL::syncStateCache();
        DrawPrimitives::drawCardinalSpline(points, luagl::floatAt(L, 2), luagl::unsignedAt(L, 3));
    }
    return 0;
}

int drawColor4B(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawColor4B'.", {Arg::Number, Arg::Number, Arg::Number, Arg::Number});
    // Sets the colour for later primitives; as nothing is drawn, the GL cache is not synced first.
    // Channels outside 0 to 255 are clamped by colorByte.
    DrawPrimitives::setDrawColor4B(colorByte(L, 1), colorByte(L, 2), colorByte(L, 3), colorByte(L, 4));
    return 0;
}

int drawColor4F(lua_State* L)
{
    checkArguments(L, "#ferror in function 'drawColor4F'.", {Arg::Number, Arg::Number, Arg::Number, Arg::Number});
    DrawPrimitives::setDrawColor4F(luagl::floatAt(L, 1), luagl::floatAt(L, 2), luagl::floatAt(L, 3),
                                   luagl::floatAt(L, 4));
    return 0;
}

int setPointSize(lua_State* L)
{
    checkArguments(L, "#ferror in function 'setPointSize'.", {Arg::Number});
    DrawPrimitives::setPointSize(luagl::floatAt(L, 1));
    return 0;
}

int tolua_collect_GLNode(lua_State* L)
{
    // Runs when Lua collects the object. The box holds a Ref pointer, so the cast goes through Ref
    // first, which stays right even if Ref is not at the start of GLNode; an empty box is skipped.
    if (auto* node = static_cast<GLNode*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)))) {
        node->release();
    }
    return 0;
}

bool isGLNode(lua_State* L, int index, tolua_Error* error)
{
    return tolua_isusertype(L, index, "cc.GLNode", 0, error) != 0;
}

// Call it only after isGLNode has passed: the cast itself checks nothing. The result can still be
// null, so callers test it.
GLNode* glNodeAt(lua_State* L)
{
    return static_cast<GLNode*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
}

int tolua_GLNode_create(lua_State* L)
{
    tolua_Error error{};
    // Called on the class table, so index 1 must be cc.GLNode itself and nothing may follow.
    if (!tolua_isusertable(L, 1, "cc.GLNode", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        tolua_error(L, "#ferror in function 'create'.", &error);
        return 0;
    }
    GLNode* node = GLNode::create();
    if (!node) {
        return 0;
    }
    pushLuaObject(L, "cc.GLNode", node);
    return 1;
}

int tolua_GLNode_setShaderProgram(lua_State* L)
{
    tolua_Error error{};
    // The tests stop at the first failure, so error describes that argument when the message is
    // raised.
    if (!isGLNode(L, 1, &error) || !tolua_isusertype(L, 2, "cc.GLProgram", 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'setShaderProgram'.", &error);
        return 0;
    }
    GLNode* node = glNodeAt(L);
    if (!node) {
        tolua_error(L, "invalid 'self' in function 'setShaderProgram'", nullptr);
        return 0;
    }
    node->setGLProgram(static_cast<GLProgram*>(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr))));
    return 0;
}

int tolua_GLNode_registerScriptDrawHandler(lua_State* L)
{
    tolua_Error error{};
    // A nil function is refused; unregisterScriptDrawHandler is the way to remove a handler.
    if (!isGLNode(L, 1, &error) || tolua_isvaluenil(L, 2, &error) ||
        !isScriptFunction(L, 2, "LUA_FUNCTION", 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'registerScriptDrawHandler'.", &error);
        return 0;
    }
    GLNode* node = glNodeAt(L);
    if (!node) {
        tolua_error(L, "invalid 'self' in function 'registerScriptDrawHandler'", nullptr);
        return 0;
    }
    // The function is referenced only once self is known to be valid, so the error paths leave no
    // reference behind. GLNode::onDraw looks up this same handler type.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        node, refScriptFunction(L, 2), static_cast<int>(ScriptHandlerMgr::HandlerType::GL_NODE_DRAW));
    return 0;
}

int tolua_GLNode_unregisterScriptDrawHandler(lua_State* L)
{
    tolua_Error error{};
    if (!isGLNode(L, 1, &error) || !tolua_isnoobj(L, 2, &error)) {
        tolua_error(L, "#ferror in function 'unregisterScriptDrawHandler'.", &error);
        return 0;
    }
    GLNode* node = glNodeAt(L);
    if (!node) {
        tolua_error(L, "invalid 'self' in function 'unregisterScriptDrawHandler'", nullptr);
        return 0;
    }
    // From here on onDraw finds no handler and returns without touching GL.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(
        node, static_cast<int>(ScriptHandlerMgr::HandlerType::GL_NODE_DRAW));
    return 0;
}

} // namespace

// Builds the script tables from the outside in: root, then cc, then GLNode and DrawPrimitives
// inside it. Each tolua_beginmodule needs its matching tolua_endmodule, since the functions in
// between go into the module that is open.
int registerGLBindings(lua_State* L)
{
    if (!L) {
        return 0;
    }
    tolua_open(L);
    tolua_usertype(L, "cc.GLNode");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);

    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // cc.Node as base gives the script class the node methods; the collector runs when Lua frees
    // an object.
    tolua_cclass(L, "GLNode", "cc.GLNode", "cc.Node", tolua_collect_GLNode);
    tolua_beginmodule(L, "GLNode");
    tolua_function(L, "create", tolua_GLNode_create);
    tolua_function(L, "setShaderProgram", tolua_GLNode_setShaderProgram);
    tolua_endmodule(L);
    LuaTypeMaps::add(&typeid(GLNode), "GLNode", "cc.GLNode");

    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    const luaL_Reg primitives[] = {
        {"drawPoint", drawPoint},
        {"drawPoints", drawPoints},
        {"drawLine", drawLine},
        {"drawRect", drawRect},
        {"drawSolidRect", drawSolidRect},
        {"drawPoly", drawPoly},
        {"drawSolidPoly", drawSolidPoly},
        {"drawCircle", drawCircle},
        {"drawSolidCircle", drawSolidCircle},
        {"drawQuadBezier", drawQuadBezier},
        {"drawCubicBezier", drawCubicBezier},
        {"drawCatmullRom", drawCatmullRom},
        {"drawCardinalSpline", drawCardinalSpline},
        {"drawColor4B", drawColor4B},
        {"drawColor4F", drawColor4F},
        {"setPointSize", setPointSize},
    };
    for (const luaL_Reg& f : primitives) {
        tolua_function(L, f.name, f.func);
    }
    tolua_endmodule(L);
    // Closes cc, so that the GL module below is registered from the root, beside cc and not inside
    // it.
    tolua_endmodule(L);

    luagl::registerGLModule(L);
    tolua_endmodule(L);
    return 1;
}

// Has to follow registerGLBindings: addFunctions stores into an existing class table, and a
// missing class is skipped.
int registerGLNodeManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    manual::addFunctions(L, "cc.GLNode",
                         {{"registerScriptDrawHandler", tolua_GLNode_registerScriptDrawHandler},
                          {"unregisterScriptDrawHandler", tolua_GLNode_unregisterScriptDrawHandler}});
    return 1;
}

} // namespace e2d
