/*
 * Checks LuaValue, which holds one of several kinds of value, by itself and when pushed to Lua.
 * The first test follows an object's reference count through copies, assignment and the end of
 * scopes, then looks at copied dictionaries, null text and nested arrays. The second pushes
 * values, stores them as globals and reads them back through script expressions.
 */
#include "LuaTestHost.h"

#include "scripting/lua-bindings/conversions/LuaValue.h"

extern "C" {
#include "lua.h"
}

namespace e2d::test {

namespace {

using LuaValuePushTest = LuaTestHost;

TEST(LuaValueTest, CopiesAreDeepAndObjectValuesHoldOneReferenceEach)
{
    int deaths = 0;
    ScriptTestObject* object = ScriptTestObject::make(&deaths);
    {
        // The test's own reference and a make 2, the copy b makes 3, and assigning b over the
        // integer in c makes 4. Leaving the inner block drops b and c, back to 2.
        LuaValue a = LuaValue::ccobjectValue(object, "cc.Node");
        EXPECT_EQ(object->getReferenceCount(), 2u);
        {
            LuaValue b(a);
            EXPECT_EQ(object->getReferenceCount(), 3u);
            EXPECT_EQ(b.getObjectTypename(), "cc.Node");
            LuaValue c = LuaValue::intValue(1);
            c = b;
            EXPECT_EQ(object->getReferenceCount(), 4u);
        }
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(deaths, 1);

    LuaValueDict dict{{"k", LuaValue::stringValue("v")}};
    LuaValue d = LuaValue::dictValue(dict);
    LuaValue e(d);
    // Changes the source after both copies were made; e must still hold the text v.
    dict["k"] = LuaValue::intValue(3);
    EXPECT_EQ(e.dictValue().at("k").stringValue(), "v");
    EXPECT_EQ(LuaValue::stringValue(static_cast<const char*>(nullptr)).stringValue(), "");
    LuaValueArray nested{LuaValue::arrayValue({LuaValue::intValue(1)})};
    LuaValue self = LuaValue::arrayValue(nested);
    // The source lies inside the array that the assignment replaces, so its content has to be
    // taken over before the old array is freed.
    self = self.arrayValue()[0]; // assigning from its own element
    EXPECT_EQ(self.arrayValue()[0].intValue(), 1);
}

TEST_F(LuaValuePushTest, ValuesArePushedByKind)
{
    LuaValueDict dict{{"b", LuaValue::intValue(2)}, {"a", LuaValue::intValue(1)}};
    // The explicit length keeps the zero byte in the text. The script then sees a length of 3,
    // where a plain C string would end after x.
    LuaValueArray array{LuaValue::intValue(5), LuaValue::stringValue(std::string("x\0y", 3)),
                        LuaValue::dictValue({{"k", LuaValue::booleanValue(true)}}), LuaValue::floatValue(0.5f)};
    ScriptTestObject* object = ScriptTestObject::make();
    array.push_back(LuaValue::ccobjectValue(object, "cc.Node"));
    stack->pushLuaValue(LuaValue::arrayValue(array));
    lua_setglobal(L, "arr");
    stack->pushLuaValue(LuaValue::dictValue(dict));
    lua_setglobal(L, "dict");
    stack->pushLuaValue(LuaValue::stringValue(static_cast<const char*>(nullptr)));
    lua_setglobal(L, "empty");
    EXPECT_EQ(eval("arr[1] .. '|' .. #arr[2] .. '|' .. tostring(arr[3].k) .. '|' .. arr[4] .. '|' .. "
                   "tolua.type(arr[5])"),
              "5|3|true|0.5|cc.Node");
    EXPECT_EQ(eval("#arr"), "5");
    EXPECT_EQ(eval("dict.a + dict.b"), "3");
    EXPECT_EQ(eval("empty == ''"), "true");
    EXPECT_EQ(lua_gettop(L), 0);
    object->release();
}

} // namespace

} // namespace e2d::test
