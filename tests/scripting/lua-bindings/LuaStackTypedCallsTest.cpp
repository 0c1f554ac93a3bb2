/*
 * Checks the LuaStack calls that pass a fixed shape of arguments to a global script function and
 * return an int. The script function recorder notes what arrives, and the tests compare its text
 * with the expected one. One test runs a table of argument shapes, another looks at how results
 * and failures become the returned int, and a third reads globals and table fields as Value. The
 * last test, built for GCC-style compilers on two processor families, compares the virtual slot
 * numbers of LuaStack methods.
 */
#include "LuaTestHost.h"

extern "C" {
#include "lua.h"
}

#include <cstddef>
#include <cstring>
#include <functional>

namespace e2d::test {

namespace {

using TypedCallsTest = LuaTestHost;

// One call with the text recorder should note for it. The loop hands the stack and both test
// objects in as parameters, so only the lambdas that need the raw pointer have to capture. In
// expected the arguments are joined by commas, and an argument left out adds no comma.
struct TypedCase {
    const char* what;
    std::function<int(LuaStack*, Ref*, Ref*)> call;
    const char* expected;
};

TEST_F(TypedCallsTest, ArgumentsArePushedByShapeAndEmptyOnesLeftOut)
{
    int pointee = 0;
    void* v = &pointee;
    ScriptTestObject* o1 = ScriptTestObject::make();
    ScriptTestObject* o2 = ScriptTestObject::make();
    // 3String turns "", "b", "" into the single argument b, and a null pointer or object takes its
    // type name out with it, as an empty type name does with its object. SDD and S2Int differ:
    // they pass the empty text on, so their expected text begins with a comma.
    const TypedCase cases[] = {
        {"3Int", [](LuaStack* s, Ref*, Ref*) { return s->doLuaBy3Int("recorder", 1, 2, 3); }, "1,2,3"},
        {"3String", [](LuaStack* s, Ref*, Ref*) { return s->doLuaBy3String("recorder", "", "b", ""); }, "b"},
        {"VSVSS",
         [&](LuaStack* s, Ref*, Ref*) {
             return s->doLuaByVSVSS("recorder", v, "cc.Texture2D", nullptr, "cc.Node", "s");
         },
         "cc.Texture2D,s"},
        {"OSOSS", [](LuaStack* s, Ref* a, Ref* b) { return s->doLuaByOSOSS("recorder", a, "", b, "cc.Node", "x"); },
         "cc.Node,x"},
        {"IVSS", [&](LuaStack* s, Ref*, Ref*) { return s->doLuaByIVSS("recorder", 1, v, "", "s"); }, "1,s"},
        {"5IntVSS",
         [&](LuaStack* s, Ref*, Ref*) { return s->doLuaBy5IntVSS("recorder", 1, 2, 3, 4, 5, v, "cc.Texture2D", ""); },
         "1,2,3,4,5,cc.Texture2D"},
        {"IOSS", [](LuaStack* s, Ref* a, Ref*) { return s->doLuaByIOSS("recorder", 9, a, "cc.Node", "t"); },
         "9,cc.Node,t"},
        {"IOS3Int",
         [](LuaStack* s, Ref*, Ref*) { return s->doLuaByIOS3Int("recorder", 7, nullptr, "cc.Node", 1, 2, 3); },
         "7,1,2,3"},
        {"SOS", [](LuaStack* s, Ref*, Ref* b) { return s->doLuaBySOS("recorder", "s", b, "cc.Sprite"); },
         "s,cc.Sprite"},
        {"SDD keeps an empty text", [](LuaStack* s, Ref*, Ref*) { return s->doLuaBySDD("recorder", "", 1.5, 2.25); },
         ",1.5,2.25"},
        {"S2Int keeps an empty text", [](LuaStack* s, Ref*, Ref*) { return s->doLuaByS2Int("recorder", "", 1, 2); },
         ",1,2"},
    };
    for (const TypedCase& c : cases) {
        // Empties the log so that recorded() gives this case's call alone, not joined by ";" to
        // those of earlier cases.
        run("calls = {}");
        // A value already on the stack shows whether the call pops more or less than it pushed:
        // the top must be 1 again afterwards.
        lua_pushstring(L, "caller's");
        EXPECT_EQ(c.call(stack, o1, o2), 0) << c.what;
        EXPECT_EQ(recorded(), c.expected) << c.what;
        ASSERT_EQ(lua_gettop(L), 1) << c.what << ": the caller's stack is kept";
        lua_settop(L, 0);
    }
    o1->release();
    o2->release();
}

TEST_F(TypedCallsTest, ResultsAndMissingGlobals)
{
    // recorder returns whatever recorderResult holds at the time of the call: true comes back as
    // 1, and 41.9 loses its fraction and gives 41.
    run("recorderResult = true");
    EXPECT_EQ(stack->doLuaBy3Int("recorder", 0, 0, 0), 1);
    run("recorderResult = 41.9");
    EXPECT_EQ(stack->doLuaByS2Int("recorder", "x", 0, 0), 41);
    // A nil result, a raised error and a missing function all come back as 0, so a caller can't
    // tell them apart by the returned number.
    run("recorderResult = nil function raises() error('no') end");
    EXPECT_EQ(stack->doLuaBy3Int("recorder", 0, 0, 0), 0);
    EXPECT_EQ(stack->doLuaBy3Int("raises", 0, 0, 0), 0);
    EXPECT_EQ(stack->doLuaBy3Int("no_such_global", 1, 2, 3), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(TypedCallsTest, GlobalAndTableValues)
{
    // Numbers are cut to integers, 2.75 to 2 and 9.5 to 9. The text '3' also becomes the integer
    // 3, while 'abc' stays text. A boolean gives a null Value, the same answer as for a global
    // that doesn't exist.
    run("G_A = 2.75 G_B = '3' G_C = 'abc' G_D = true G_N = 5 G_T = {speed = 9.5, name = 'n'}");
    EXPECT_EQ(stack->getGlobalValue("G_A"), Value(2));
    EXPECT_EQ(stack->getGlobalValue("G_B"), Value(3));
    EXPECT_EQ(stack->getGlobalValue("G_C"), Value("abc"));
    EXPECT_TRUE(stack->getGlobalValue("G_D").isNull());
    EXPECT_TRUE(stack->getGlobalValue("G_MISSING").isNull());
    EXPECT_EQ(stack->getTableValue("G_T", "speed"), Value(9));
    EXPECT_EQ(stack->getTableValue("G_T", "name"), Value("n"));
    EXPECT_TRUE(stack->getTableValue("G_T", "none").isNull());
    // G_N is a number, not a table, so the lookup must answer null instead of raising a script
    // error.
    EXPECT_TRUE(stack->getTableValue("G_N", "x").isNull());
    EXPECT_EQ(lua_gettop(L), 0);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
// The game's bridge reaches the typed calls by virtual slot, so their order
// is part of the interface (slots 0 and 1 are the destructors).
template <class F> std::ptrdiff_t slotOf(F member)
{
    // A pointer to member has no cast to an integer, so memcpy takes its first word. On x86-64,
    // slot 2 is held as 2 * 8 + 1 = 17, and (17 - 1) / 8 gives 2 again.
    std::ptrdiff_t raw = 0;
    std::memcpy(&raw, &member, sizeof(raw)); // Itanium: vtable offset + 1
    return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(TypedCallSlotsTest, SlotOrderIsFixed)
{
    // Adding or removing a virtual method shifts every slot behind it: one inserted just ahead of
    // doLuaBy3Int would move that method to 32 and break the checks from there on.
    EXPECT_EQ(slotOf(&LuaStack::addSearchPath), 2);
    EXPECT_EQ(slotOf(&LuaStack::executeScriptFile), 9);
    EXPECT_EQ(slotOf(&LuaStack::executeFunction), 24);
    EXPECT_EQ(slotOf(&LuaStack::setXXTEAKeyAndSign), 29);
    EXPECT_EQ(slotOf(&LuaStack::doLuaBy3Int), 31);
    EXPECT_EQ(slotOf(&LuaStack::doLuaByOSOSS), 34);
    EXPECT_EQ(slotOf(&LuaStack::doLuaBySOS), 39);
    EXPECT_EQ(slotOf(&LuaStack::doLuaBySDD), 40);
    EXPECT_EQ(slotOf(&LuaStack::doLuaByS2Int), 41);
    EXPECT_EQ(slotOf(&LuaStack::getGlobalValue), 42);
    EXPECT_EQ(slotOf(&LuaStack::getTableValue), 43);
}
#endif

} // namespace

} // namespace e2d::test
