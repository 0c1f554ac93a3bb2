// The hand-written registrations on states of their own: classes that are
// not registered are skipped; the global matrix functions give what Mat4
// and Vec3 give natively; polygon records handed to scripts are owned by
// their script values.

#include "scripting/lua-bindings/LuaTestHost.h"

#include "2d/sprites/PolygonInfo.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/support/LuaManualRegistration.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}
#include "tolua++.h"

namespace e2d::test {
namespace {

// Reports whether a class table answers the name with a C function. lua_getfield follows __index,
// so a function inherited from a base counts too. The stack is left as it was.
bool classHas(lua_State* L, const char* type, const char* name)
{
    luaL_getmetatable(L, type);
    bool found = false;
    // An unregistered type gives nil here, and indexing nil would raise a Lua error outside a
    // protected call.
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        found = lua_iscfunction(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

TEST(LuaManualRegistration, SkipsClassesThatAreNotRegistered)
{
    // Uses a bare state rather than the test host, which keeps the set of registered classes under
    // the test's control.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    // Only three classes exist in this state.
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, "cc.Node");
    tolua_usertype(L, "cc.Layer");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    // The empty base name makes cc.Ref the root; Node and Layer then build on it in that order.
    tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
    tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
    tolua_cclass(L, "Layer", "cc.Layer", "cc.Node", nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);

    EXPECT_EQ(registerManualE2d(L), 0);
    // The registration must leave no entry on the stack, whether a class was found or skipped.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(classHas(L, "cc.Node", "registerScriptHandler"));
    EXPECT_TRUE(classHas(L, "cc.Node", "setRotationQuat"));
    EXPECT_TRUE(classHas(L, "cc.Layer", "setAccelerometerInterval"));
    for (const char* missing : {"cc.TMXLayer", "cc.Sprite", "cc.DrawNode", "cc.Console"}) {
        // Skipping must not create a class table as a side effect, so the registry entry has to be
        // nil.
        luaL_getmetatable(L, missing);
        EXPECT_TRUE(lua_isnil(L, -1)) << missing << " was created";
        lua_pop(L, 1);
    }
    // A null state is accepted by all three entry points and gives 0.
    EXPECT_EQ(registerModuleManual(nullptr), 0);
    EXPECT_EQ(registerMathManual(nullptr), 0);
    EXPECT_EQ(registerManualE2d(nullptr), 0);
    lua_close(L);
}

// Evaluates script expressions and reads the results back as native values, so they can be
// compared with direct calls to the math classes.
class LuaMathManualTest : public LuaTestHost {
protected:
    // push evaluates the expression and returns the stack index of its value. A value that cannot
    // be read as a matrix fails the test, and the stack height is restored either way.
    Mat4 matrixOf(const std::string& expression)
    {
        lua_State* L = stack->getLuaState();
        const int top = lua_gettop(L);
        const int index = push(expression);
        Mat4 m;
        EXPECT_TRUE(readLuaMat4(L, index, &m)) << expression;
        lua_settop(L, top);
        return m;
    }

    Vec3 vectorOf(const std::string& expression)
    {
        lua_State* L = stack->getLuaState();
        const int top = lua_gettop(L);
        const int index = push(expression);
        Vec3 v;
        EXPECT_TRUE(readLuaVec3(L, index, &v)) << expression;
        lua_settop(L, top);
        return v;
    }

    // Compares the 16 elements with a tolerance, since values pass between script numbers and
    // native floats.
    static void expectNear(const Mat4& actual, const Mat4& expected, const std::string& what)
    {
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5) << what << " element " << i;
        }
    }
};

// A matrix with rotation, scale and translation, as a script table.
const char* const kSample = "mat4_multiply(mat4_multiply(mat4_createTranslation(3, -4, 5), "
                            "mat4_createRotation({x = 1, y = 2, z = 3}, 0.7)), "
                            "{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1})";

// The native twin of kSample: translation times rotation times scale, in that order. Elements 0, 5
// and 10 are the diagonal entries 2, 3 and 4 of the script's table, so a change to one side needs
// the same change to the other.
Mat4 nativeSample()
{
    Mat4 translation;
    Mat4::createTranslation(3, -4, 5, &translation);
    Mat4 rotation;
    Mat4::createRotation(Vec3(1, 2, 3), 0.7f, &rotation);
    Mat4 scale = Mat4::IDENTITY;
    scale.m[0] = 2;
    scale.m[5] = 3;
    scale.m[10] = 4;
    Mat4 product;
    Mat4::multiply(translation, rotation, &product);
    Mat4 result;
    Mat4::multiply(product, scale, &result);
    return result;
}

TEST_F(LuaMathManualTest, MatchesTheNativeResults)
{
    run(std::string("sample = ") + kSample);
    const Mat4 native = nativeSample();
    expectNear(matrixOf("sample"), native, "product");
    expectNear(matrixOf("mat4_getInversed(sample)"), native.getInversed(), "inverse");

    // Works on a copy because translate changes the matrix in place and native is needed again
    // below.
    Mat4 translated = native;
    translated.translate(Vec3(1, 2, 3));
    expectNear(matrixOf("mat4_translate(sample, {x = 1, y = 2, z = 3})"), translated, "translate");

    Mat4 rotationZ;
    Mat4::createRotationZ(1.25f, &rotationZ);
    // The script function takes a matrix first, but the result is the plain rotation: nothing of
    // sample may show in it.
    expectNear(matrixOf("mat4_createRotationZ(sample, 1.25)"), rotationZ, "rotation about z");

    Mat4 fromQuaternion;
    // The four parts form a unit quaternion: 0.01 + 0.04 + 0.09 + 0.86 = 1. In the script a single
    // table with w, and no angle, takes this form.
    Mat4::createRotation(Quaternion(0.1f, 0.2f, 0.3f, 0.927362f), &fromQuaternion);
    expectNear(matrixOf("mat4_createRotation({x = 0.1, y = 0.2, z = 0.3, w = 0.927362})"), fromQuaternion,
               "rotation from a quaternion");

    Vec3 transformed;
    // The last argument is w; with 1 the translation is applied as well.
    native.transformVector(1, 2, 3, 1, &transformed);
    const Vec3 scripted = vectorOf("mat4_transformVector(sample, 1, 2, 3, 1)");
    EXPECT_NEAR(scripted.x, transformed.x, 1e-4);
    EXPECT_NEAR(scripted.z, transformed.z, 1e-4);

    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    native.decompose(&scale, &rotation, &translation);
    // The parts come back in one table with the fields scale, rotation and translation. eval
    // returns text, hence the conversion with stod.
    run("parts = mat4_decompose(sample, {}, {}, {})");
    EXPECT_NEAR(std::stod(eval("parts.scale.y")), scale.y, 1e-4);
    EXPECT_NEAR(std::stod(eval("parts.rotation.w")), rotation.w, 1e-4);
    EXPECT_NEAR(std::stod(eval("parts.translation.x")), translation.x, 1e-4);

    Vec3 cross;
    // By hand: x = 2 * 0.5 - 3 * 5 = -14, y = 3 * -4 - 1 * 0.5 = -12.5, z = 1 * 5 - 2 * -4 = 13.
    Vec3::cross(Vec3(1, 2, 3), Vec3(-4, 5, 0.5f), &cross);
    const Vec3 scriptedCross = vectorOf("vec3_cross({x = 1, y = 2, z = 3}, {x = -4, y = 5, z = 0.5})");
    EXPECT_NEAR(scriptedCross.x, cross.x, 1e-5);
    EXPECT_NEAR(scriptedCross.y, cross.y, 1e-5);
    EXPECT_NEAR(scriptedCross.z, cross.z, 1e-5);
}

TEST_F(LuaMathManualTest, PolygonRecordsBelongToTheirScriptValues)
{
    lua_State* L = stack->getLuaState();
    auto* info = new PolygonInfo();
    info->setFilename("a.png");
    // Ownership passes to the script value here. The test keeps the raw pointer to watch script
    // writes arrive, and must neither delete it nor use it after the collection at the end.
    manual::pushOwnedValue(L, info, "cc.PolygonInfo");
    lua_setglobal(L, "polygon");
    EXPECT_EQ(eval("tolua.type(polygon)"), "cc.PolygonInfo");
    EXPECT_EQ(eval("polygon.filename"), "a.png");
    run("polygon.rect = {x = 1, y = 2, width = 3, height = 4}");
    EXPECT_EQ(info->getRect().size.height, 4);
    // The zero rectangle replaces the 3 by 4 one set before, so a bad value does not leave the old
    // one in place.
    run("polygon.rect = 'not a rectangle'");
    EXPECT_EQ(info->getRect().size.width, 0) << "an unreadable rectangle is the zero rectangle";
    run("polygon.filename = 12");
    // A number assigned to the name is taken as its text.
    EXPECT_EQ(info->getFilename(), "12");
    EXPECT_EQ(eval("polygon.rect.width"), "0");
    // The collector deletes it (the leak checker sees it otherwise).
    run("polygon = nil collectgarbage() collectgarbage()");
}

} // namespace
} // namespace e2d::test
