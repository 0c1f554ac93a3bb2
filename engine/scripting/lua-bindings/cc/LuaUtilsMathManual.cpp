// The module cc.utils (screen capture, finding nodes by name) and the global
// matrix and vector functions that compute with matrices and vectors passed
// as script tables. The global functions raise no errors: arguments they
// cannot read, and stack sizes they do not take, give no result.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/core/Node.h"
#include "2d/core/Utils.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <string>

namespace e2d::manual {

namespace {

// The default covers an index past the top of the stack. A value that is neither string nor number
// still gives null, and building a std::string from null is undefined, hence the second test.
std::string stringAt(lua_State* L, int index)
{
    const char* text = tolua_tostring(L, index, "");
    return text ? text : "";
}

// luaL_error does not return, so callers can use the node without testing it. The index is a
// parameter because findChildren is called with a colon and findChild with a dot, which moves the
// node from 2 to 1.
Node* utilsNode(lua_State* L, int index, const char* name)
{
    Node* node = object<Node>(L, index, "cc.Node");
    if (!node) {
        luaL_error(L, "invalid arguments in function '%s': argument #%d is not a node", name, index);
    }
    return node;
}

// Called with a colon, so index 1 is the module table, 2 the script function and 3 the file name.
int tolua_e2d_utils_captureScreen(lua_State* L)
{
    const int handler = takeHandler(L, 2);
    const std::string file = stringAt(L, 3);
    // State and handler are captured by value, so the callback does not depend on this call still
    // being on the C++ stack.
    utils::captureScreen(
        [L, handler](bool succeeded, const std::string& output) {
            LuaEngine* engine = LuaEngine::getInstance();
            LuaStack* stack = engine->getLuaStack();
            {
                // The inner block ends the frame before the handler is removed below.
                LuaStack::Frame frame(*stack);
                lua_pushboolean(L, succeeded);
                lua_pushlstring(L, output.data(), output.size());
                // The 2 counts the values pushed just above, the success flag and the output path;
                // it has to change along with them.
                stack->executeFunctionByHandler(handler, 2);
                stack->clean();
            }
            // The handler serves a single capture, so it is given up once the script function has
            // run.
            engine->removeScriptHandler(handler);
        },
        file);
    return 0;
}

int tolua_e2d_utils_findChildren(lua_State* L)
{
    Node* node = utilsNode(L, 2, "cc.utils:findChildren");
    const std::vector<Node*> found = utils::findChildren(*node, stringAt(L, 3));
    lua_newtable(L);
    int index = 0;
    for (Node* child : found) {
        // The index grows only for children that are pushed, so the result has no holes: a list of
        // A, null, B becomes A at 1 and B at 2. No match gives an empty table, not nil.
        if (child) {
            pushObject(L, child, "cc.Node");
            lua_rawseti(L, -2, ++index);
        }
    }
    return 1;
}

// Called with a dot, so there is no module table on the stack and the node is argument 1, the name
// argument 2.
int tolua_e2d_utils_findChild(lua_State* L)
{
    Node* node = utilsNode(L, 1, "cc.utils.findChild");
    pushObject(L, utils::findChild(node, stringAt(L, 2)), "cc.Node");
    return 1;
}

// Index values above the stack top are turned down first; after that only a table of exactly 16
// entries passes.
bool readMatrix(lua_State* L, int index, Mat4* out)
{
    return index <= lua_gettop(L) && readLuaMat4(L, index, out);
}

// The script's table is only read. As in the other matrix functions here, the result is a new
// table.
int mat4_getInversed(lua_State* L)
{
    Mat4 m;
    if (!readMatrix(L, 1, &m)) {
        return 0;
    }
    pushLuaMat4(L, m.getInversed());
    return 1;
}

// The stack size picks the form. Two or three values mean a matrix and a vector table, giving a
// four-part vector; five or six mean a matrix and the numbers x, y, z, w, giving a three-part one.
// The third or sixth value is accepted but not read, and a size of 4 gives no result.
int mat4_transformVector(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 m;
    if (!readMatrix(L, 1, &m)) {
        return 0;
    }
    if (top == 2 || top == 3) {
        Vec4 v;
        if (!readLuaVec4(L, 2, &v)) {
            return 0;
        }
        Vec4 result;
        m.transformVector(v, &result);
        pushLuaVec4(L, result);
        return 1;
    }
    if (top == 5 || top == 6) {
        Vec3 result;
        m.transformVector(static_cast<float>(lua_tonumber(L, 2)), static_cast<float>(lua_tonumber(L, 3)),
                          static_cast<float>(lua_tonumber(L, 4)), static_cast<float>(lua_tonumber(L, 5)), &result);
        pushLuaVec3(L, result);
        return 1;
    }
    return 0;
}

int mat4_decompose(lua_State* L)
{
    Mat4 m;
    if (!readMatrix(L, 1, &m)) {
        return 0;
    }
    // Nil leaves a part out; any other value (an absent one too) asks for it.
    const bool wantScale = lua_type(L, 2) != LUA_TNIL;
    // An absent argument has the type none, which differs from nil. It therefore counts as wanted,
    // fails to read as a table and ends the call without a result: a script has to write nil to
    // skip a part.
    const bool wantRotation = lua_type(L, 3) != LUA_TNIL;
    const bool wantTranslation = lua_type(L, 4) != LUA_TNIL;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    // The tables must be readable even though decompose is there to fill these variables; what the
    // script gets back is a new table.
    if ((wantScale && !readLuaVec3(L, 2, &scale)) || (wantRotation && !readLuaQuaternion(L, 3, &rotation)) ||
        (wantTranslation && !readLuaVec3(L, 4, &translation))) {
        return 0;
    }
    if (!wantScale && !wantRotation && !wantTranslation) {
        return 0;
    }
    // A null pointer marks a part that was not asked for.
    m.decompose(wantScale ? &scale : nullptr, wantRotation ? &rotation : nullptr,
                wantTranslation ? &translation : nullptr);
    lua_newtable(L);
    if (wantScale) {
        lua_pushstring(L, "scale");
        pushLuaVec3(L, scale);
        // Key and value lie above the result table, which puts it at -3.
        lua_rawset(L, -3);
    }
    if (wantRotation) {
        lua_pushstring(L, "rotation");
        pushLuaQuaternion(L, rotation);
        lua_rawset(L, -3);
    }
    if (wantTranslation) {
        lua_pushstring(L, "translation");
        pushLuaVec3(L, translation);
        lua_rawset(L, -3);
    }
    return 1;
}

// The order of the arguments is the order of the product, and matrix products depend on it:
// swapping them generally gives another matrix.
int mat4_multiply(lua_State* L)
{
    Mat4 m;
    Mat4 n;
    if (!readMatrix(L, 1, &m) || !readMatrix(L, 2, &n)) {
        return 0;
    }
    Mat4 product;
    Mat4::multiply(m, n, &product);
    pushLuaMat4(L, product);
    return 1;
}

// Works on the C++ copy, so the script has to use the returned table to see the translation.
int mat4_translate(lua_State* L)
{
    Mat4 m;
    Vec3 t;
    if (lua_gettop(L) != 2 || !readMatrix(L, 1, &m) || !readLuaVec3(L, 2, &t)) {
        return 0;
    }
    m.translate(t);
    pushLuaMat4(L, m);
    return 1;
}

// The matrix must be present and readable, but its numbers do not enter the result, which holds
// the rotation alone.
int mat4_createRotationZ(lua_State* L)
{
    Mat4 m;
    if (lua_gettop(L) != 2 || !readMatrix(L, 1, &m)) {
        return 0;
    }
    Mat4 rotation;
    Mat4::createRotationZ(static_cast<float>(lua_tonumber(L, 2)), &rotation);
    pushLuaMat4(L, rotation);
    return 1;
}

int mat4_setIdentity(lua_State* L)
{
    Mat4 m;
    if (lua_gettop(L) != 1 || !readMatrix(L, 1, &m)) {
        return 0;
    }
    m.setIdentity();
    pushLuaMat4(L, m);
    return 1;
}

// Accepts either one vector table or three plain numbers; in the second form anything that is not
// a number is read as 0.
int mat4_createTranslation(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 m;
    if (top == 1) {
        Vec3 t;
        if (!readLuaVec3(L, 1, &t)) {
            return 0;
        }
        Mat4::createTranslation(t, &m);
    } else if (top == 3) {
        Mat4::createTranslation(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                                static_cast<float>(lua_tonumber(L, 3)), &m);
    } else {
        return 0;
    }
    pushLuaMat4(L, m);
    return 1;
}

// Two values mean an axis table and an angle, a single one means a quaternion table. Both forms
// start from a fresh matrix.
int mat4_createRotation(lua_State* L)
{
    const int top = lua_gettop(L);
    Mat4 m;
    if (top == 2) {
        Vec3 axis;
        if (!readLuaVec3(L, 1, &axis)) {
            return 0;
        }
        Mat4::createRotation(axis, static_cast<float>(lua_tonumber(L, 2)), &m);
    } else if (top == 1) {
        Quaternion q;
        if (!readLuaQuaternion(L, 1, &q)) {
            return 0;
        }
        Mat4::createRotation(q, &m);
    } else {
        return 0;
    }
    pushLuaMat4(L, m);
    return 1;
}

// With a third argument, that table has to be readable as a vector too, yet it is not written to;
// both forms return the product as a new table.
int vec3_cross(lua_State* L)
{
    const int top = lua_gettop(L);
    Vec3 a;
    Vec3 b;
    if ((top != 2 && top != 3) || !readLuaVec3(L, 1, &a) || !readLuaVec3(L, 2, &b)) {
        return 0;
    }
    if (top == 2) {
        a.cross(b);
        pushLuaVec3(L, a);
        return 1;
    }
    Vec3 out;
    if (!readLuaVec3(L, 3, &out)) {
        return 0;
    }
    Vec3::cross(a, b, &out);
    pushLuaVec3(L, out);
    return 1;
}

} // namespace

} // namespace e2d::manual

namespace e2d {

// Each tolua_beginmodule makes a table the current one and needs its own tolua_endmodule, so the
// three levels (globals, cc, utils) are closed by three calls. tolua_module reuses a table that
// already exists, which keeps earlier contents of cc.
int registerModuleManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    // Sets up the library's registry tables, which the module calls below depend on.
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tolua_function(L, "captureScreen", manual::tolua_e2d_utils_captureScreen);
    tolua_function(L, "findChildren", manual::tolua_e2d_utils_findChildren);
    tolua_function(L, "findChild", manual::tolua_e2d_utils_findChild);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

int registerMathManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    // The array can be local: Lua copies the name strings and the function pointers, so nothing
    // refers to it after the loop.
    const luaL_Reg functions[] = {
        {"mat4_getInversed", manual::mat4_getInversed},
        {"mat4_transformVector", manual::mat4_transformVector},
        {"mat4_decompose", manual::mat4_decompose},
        {"mat4_multiply", manual::mat4_multiply},
        {"mat4_translate", manual::mat4_translate},
        {"mat4_createRotationZ", manual::mat4_createRotationZ},
        {"mat4_setIdentity", manual::mat4_setIdentity},
        {"mat4_createTranslation", manual::mat4_createTranslation},
        {"mat4_createRotation", manual::mat4_createRotation},
        {"vec3_cross", manual::vec3_cross},
    };
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setglobal(L, f.name);
    }
    return 0;
}

} // namespace e2d
