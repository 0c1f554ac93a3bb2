// registerDeprecatedClasses and registerDeprecatedManual: what older scripts
// rely on. The geometry classes make plain tables, the matrix functions act
// on the director's model-view stack, and "tolua.cast" maps the older type
// names onto the registered script types. The containers and the labels are
// in their own files.

#include "2d/core/Director.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/deprecated/LuaDeprecatedSupport.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"

#include <cstring>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

// The number form (the class table, then `numbers` numbers and nothing
// else) or the empty form (the class table alone); false for anything else.
bool deprecatedGeometryForm(lua_State* L, const char* type, int numbers, bool* withNumbers)
{
    tolua_Error error{};
    if (!tolua_isusertable(L, 1, type, 0, &error)) {
        return false;
    }
    bool all = true;
    for (int i = 0; i < numbers && all; ++i) {
        all = tolua_isnumber(L, 2 + i, 0, &error) != 0;
    }
    if (all && tolua_isnoobj(L, 2 + numbers, &error)) {
        *withNumbers = true;
        return true;
    }
    if (tolua_isnoobj(L, 2, &error)) {
        *withNumbers = false;
        return true;
    }
    return false;
}

float deprecatedFloatAt(lua_State* L, int index)
{
    return static_cast<float>(tolua_tonumber(L, index, 0));
}

int deprecatedNewError(lua_State* L)
{
    tolua_Error error{};
    tolua_isnoobj(L, lua_gettop(L) + 1, &error);
    tolua_error(L, "#ferror in function 'new'.", &error);
    return 0;
}

int deprecatedPointNew(lua_State* L)
{
    bool withNumbers = false;
    if (!deprecatedGeometryForm(L, "CCPoint", 2, &withNumbers)) {
        return deprecatedNewError(L);
    }
    pushLuaVec2(L, withNumbers ? Vec2(deprecatedFloatAt(L, 2), deprecatedFloatAt(L, 3)) : Vec2::ZERO);
    return 1;
}

int deprecatedRectNew(lua_State* L)
{
    bool withNumbers = false;
    if (!deprecatedGeometryForm(L, "CCRect", 4, &withNumbers)) {
        return deprecatedNewError(L);
    }
    Rect rect;
    if (withNumbers) {
        rect.setRect(deprecatedFloatAt(L, 2), deprecatedFloatAt(L, 3), deprecatedFloatAt(L, 4),
                     deprecatedFloatAt(L, 5));
    }
    pushLuaRect(L, rect);
    return 1;
}

int deprecatedSizeNew(lua_State* L)
{
    bool withNumbers = false;
    if (!deprecatedGeometryForm(L, "CCSize", 2, &withNumbers)) {
        return deprecatedNewError(L);
    }
    pushLuaSize(L, withNumbers ? Size(deprecatedFloatAt(L, 2), deprecatedFloatAt(L, 3)) : Size::ZERO);
    return 1;
}

// A native point handed to the script as "CCPoint" and collected there.
int deprecatedPointCollect(lua_State* L)
{
    delete static_cast<Vec2*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

void registerDeprecatedGeometry(lua_State* L, const char* name, lua_CFunction collector, lua_CFunction constructor)
{
    tolua_cclass(L, name, name, "", collector);
    tolua_beginmodule(L, name);
    tolua_function(L, "new", constructor);
    tolua_function(L, "new_local", constructor);
    tolua_function(L, ".call", constructor);
    tolua_endmodule(L);
}

// The matrix functions act on the model-view stack, the only one older
// scripts could select.
constexpr MatrixStackType kDeprecatedMatrixStack = MatrixStackType::MODELVIEW;

int deprecatedMatrixError(lua_State* L, const char* message, tolua_Error* error)
{
    tolua_error(L, message, error);
    return 0;
}

int kmGLPushMatrix(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isnoobj(L, 1, &error)) {
        return deprecatedMatrixError(L, "#ferror in function 'kmGLPushMatrix'.", &error);
    }
    Director::getInstance()->pushMatrix(kDeprecatedMatrixStack);
    return 0;
}

int kmGLPopMatrix(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isnoobj(L, 1, &error)) {
        return deprecatedMatrixError(L, "#ferror in function 'kmGLPopMatrix'.", &error);
    }
    Director::getInstance()->popMatrix(kDeprecatedMatrixStack);
    return 0;
}

int kmGLTranslatef(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isnumber(L, 1, 0, &error) || !tolua_isnumber(L, 2, 0, &error) || !tolua_isnumber(L, 3, 0, &error) ||
        !tolua_isnoobj(L, 4, &error)) {
        return deprecatedMatrixError(L, "#ferror in function 'kmGLTranslatef'.", &error);
    }
    Mat4 translation;
    Mat4::createTranslation(deprecatedFloatAt(L, 1), deprecatedFloatAt(L, 2), deprecatedFloatAt(L, 3), &translation);
    Director::getInstance()->multiplyMatrix(kDeprecatedMatrixStack, translation);
    return 0;
}

// Up to sixteen numbers, column-major, over the identity; a matrix has no
// room for more, so entries after the sixteenth are not read.
int kmGLLoadMatrix(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_istable(L, 1, 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        return deprecatedMatrixError(L, "#ferror in function 'kmGLLoadMatrix'.", &error);
    }
    Mat4 matrix = Mat4::IDENTITY;
    const size_t length = lua_objlen(L, 1);
    for (size_t i = 1; i <= length && i <= 16; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i));
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        if (number) {
            matrix.m[i - 1] = static_cast<float>(lua_tonumber(L, -1));
        }
        lua_pop(L, 1);
        if (!number) {
            error.index = 1;
            error.array = 0;
            error.type = "table of numbers";
            return deprecatedMatrixError(L, "#ferror in function 'kmGLLoadMatrix'.", &error);
        }
    }
    Director::getInstance()->loadMatrix(kDeprecatedMatrixStack, matrix);
    return 0;
}

// Older names that "tolua.cast" keeps as they are: they are script types of
// their own.
bool keepsOlderName(const std::string& name)
{
    static const char* const kKept[] = {"CCBAnimationManager", "CCString", "CCPoint", "CCRect", "CCSize", "CCArray"};
    for (const char* kept : kKept) {
        if (name.find(kept) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The script type registered for a bare class name ("Sprite" ->
// "cc.Sprite"); the name itself when it has none.
std::string castTypeName(const std::string& name)
{
    const auto& byClass = LuaTypeMaps::byClassName();
    const auto found = byClass.find(name);
    return found != byClass.end() ? found->second : name;
}

bool isScriptType(lua_State* L, const std::string& type)
{
    luaL_getmetatable(L, type.c_str());
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    return registered;
}

// tolua.cast(object, typeName): "CCSprite" and the other older names lose
// their prefix, bare class names become their script types, and the
// runtime's own cast (upvalue 1) does the rest. A name that is no script
// type gives nil rather than the name itself.
int deprecatedCast(lua_State* L)
{
    const char* given = lua_tostring(L, 2);
    if (!given) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 1);
        return 1;
    }
    std::string type = given;
    if (type.compare(0, 2, "CC") == 0 && !keepsOlderName(type)) {
        type = castTypeName(type.substr(2));
        void* pointer = lua_islightuserdata(L, 1) ? lua_touserdata(L, 1) : tolua_tousertype(L, 1, nullptr);
        if (!pointer || type.empty() || !isScriptType(L, type)) {
            lua_pushnil(L);
            return 1;
        }
        tolua_pushusertype(L, pointer, type.c_str());
        return 1;
    }
    type = castTypeName(type);
    if (!isScriptType(L, type)) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 2);
    lua_pushstring(L, type.c_str());
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

} // namespace

int registerDeprecatedClasses(lua_State* L)
{
    if (!L) {
        return 0;
    }
    tolua_open(L);
    tolua_usertype(L, "CCPoint");
    tolua_usertype(L, "CCRect");
    tolua_usertype(L, "CCSize");
    tolua_usertype(L, "CCArray");
    tolua_usertype(L, "CCString");
    tolua_usertype(L, "cc.LabelBMFont");
    tolua_usertype(L, "cc.LabelTTF");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);

    registerDeprecatedGeometry(L, "CCPoint", deprecatedPointCollect, deprecatedPointNew);
    registerDeprecatedGeometry(L, "CCRect", nullptr, deprecatedRectNew);
    registerDeprecatedGeometry(L, "CCSize", nullptr, deprecatedSizeNew);
    deprecated::registerArrayClass(L);
    deprecated::registerStringClass(L);

    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    deprecated::registerLabelClasses(L);
    tolua_endmodule(L);

    tolua_function(L, "kmGLPushMatrix", kmGLPushMatrix);
    tolua_function(L, "kmGLTranslatef", kmGLTranslatef);
    tolua_function(L, "kmGLPopMatrix", kmGLPopMatrix);
    tolua_function(L, "kmGLLoadMatrix", kmGLLoadMatrix);
    tolua_endmodule(L);
    return 0;
}

int registerDeprecatedManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "cast");
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, deprecatedCast, 1);
            lua_setfield(L, -2, "cast");
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace e2d
