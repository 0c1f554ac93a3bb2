// "CCArray" and "CCString": the engine's __Array and __String for older
// scripts. Each function tests its arguments' script types first and raises
// its own message on a mismatch (LuaDeprecatedSupport.h).

#include "base/legacy/__Array.h"
#include "base/legacy/__String.h"
#include "scripting/lua-bindings/deprecated/LuaDeprecatedSupport.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace e2d::deprecated {

namespace {

// What a script may ask an array to reserve: capacity is only a hint, and
// a larger one is cut to this rather than allocated.
constexpr std::uint32_t kMaxArrayCapacity = 1u << 16;

// The tests that can be asked for from argument 2 on. Flag is the one kind that lets its argument
// be missing, so it belongs at the end of a list.
enum class Kind {
    Array,  // a "CCArray"
    Object, // a "cc.Ref"
    Number, // a number
    String, // a string
    Flag,   // an optional boolean (default true)
};

// Tests argument 1 against the script type (or the class table of it for
// class functions), then each kind from argument 2 on and that nothing
// follows; raises "#ferror in function '<name>'." on the first failure.
void checkContainerArguments(lua_State* L, const char* name, const char* selfType, bool classFunction,
                             std::initializer_list<Kind> kinds)
{
    // The tolua tests record in this structure which argument failed and what type was expected;
    // tolua_error reads it below.
    tolua_Error error{};
    bool ok = classFunction ? tolua_isusertable(L, 1, selfType, 0, &error) != 0
                            : tolua_isusertype(L, 1, selfType, 0, &error) != 0;
    // After a full pass the index stands one beyond the last listed kind. For {Object, Number}
    // arguments 2 and 3 are tested and the index ends at 4, where tolua_isnoobj then demands that
    // nothing follows.
    int index = 2;
    for (auto kind = kinds.begin(); ok && kind != kinds.end(); ++kind, ++index) {
        switch (*kind) {
        case Kind::Array:
            ok = tolua_isusertype(L, index, "CCArray", 0, &error) != 0;
            break;
        case Kind::Object:
            ok = tolua_isusertype(L, index, "cc.Ref", 0, &error) != 0;
            break;
        case Kind::Number:
            ok = tolua_isnumber(L, index, 0, &error) != 0;
            break;
        case Kind::String:
            ok = tolua_isstring(L, index, 0, &error) != 0;
            break;
        // The 1 marks the argument as optional, so a call that leaves the flag out still passes.
        case Kind::Flag:
            ok = tolua_isboolean(L, index, 1, &error) != 0;
            break;
        }
    }
    if (ok) {
        ok = tolua_isnoobj(L, index, &error) != 0;
    }
    if (!ok) {
        // The leading "#f" is a tolua convention: tolua_error strips it and appends the argument
        // number with the type found and the type expected.
        const std::string message = std::string("#ferror in function '") + name + "'.";
        tolua_error(L, message.c_str(), &error);
    }
}

// Converts argument 1 without testing its type, so checkContainerArguments has to run first. A
// null pointer raises a script error, which does not return here, and that is why callers use the
// result without a null test.
template <typename T> T* containerSelf(lua_State* L, const char* name)
{
    auto* self = luagen::fromUserValue<T>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        const std::string message = std::string("invalid 'self' in function '") + name + "'";
        tolua_error(L, message.c_str(), nullptr);
    }
    return self;
}

// Indexes are unsigned: a negative one is out of range like any index
// beyond the last, rather than the first element.
ssize_t indexAt(lua_State* L, int index)
{
    // With a 64-bit ssize_t a script's -1 becomes 4294967295. The sign is tested on the double,
    // before the conversion to an unsigned number could lose it.
    const double value = tolua_tonumber(L, index, 0);
    return static_cast<ssize_t>(value < 0 ? UINT32_MAX : manual::toUint32(value));
}

// Relies on the caller having tested the argument as Kind::Object; an absent argument gives null.
Ref* refAt(lua_State* L, int index)
{
    return luagen::fromUserValue<Ref>(tolua_tousertype(L, index, nullptr));
}

// The counterpart of refAt for arguments tested as Kind::Array.
__Array* arrayAt(lua_State* L, int index)
{
    return luagen::fromUserValue<__Array>(tolua_tousertype(L, index, nullptr));
}

// An omitted flag reads as true, which matches the optional test made for Kind::Flag.
bool flagAt(lua_State* L, int index)
{
    return tolua_toboolean(L, index, 1) != 0;
}

// Returns the number of Lua results, so a binding can end with a direct return of this call.
int pushArray(lua_State* L, __Array* array)
{
    manual::pushObject(L, array, "CCArray");
    return 1;
}

// The array interface hands its elements out as plain Ref pointers, so "cc.Ref" is the type name
// given here.
int pushElement(lua_State* L, Ref* element)
{
    manual::pushObject(L, element, "cc.Ref");
    return 1;
}

// Class functions.

int arrayCreate(lua_State* L)
{
    // Passing true means argument 1 must be the class table, as in CCArray:create(). The empty
    // list turns away a call with any further argument.
    checkContainerArguments(L, "create", "CCArray", true, {});
    return pushArray(L, __Array::create());
}

int arrayCreateWithObject(lua_State* L)
{
    checkContainerArguments(L, "createWithObject", "CCArray", true, {Kind::Object});
    return pushArray(L, __Array::createWithObject(refAt(L, 2)));
}

int arrayCreateWithArray(lua_State* L)
{
    checkContainerArguments(L, "createWithArray", "CCArray", true, {Kind::Array});
    __Array* source = arrayAt(L, 2);
    // The script gets a clone, so adding to or removing from the new array leaves the source's own
    // list alone. A null source is passed on as null instead of being dereferenced.
    return pushArray(L, source ? source->clone() : nullptr);
}

int arrayCreateWithCapacity(lua_State* L)
{
    checkContainerArguments(L, "createWithCapacity", "CCArray", true, {Kind::Number});
    // The cut comes before the cast to ssize_t: a request for 100000 reserves 65536, while 10
    // stays 10. The array can still be filled beyond the reserved size, as this is a hint and not
    // a limit.
    const std::uint32_t capacity = std::min(manual::toUint32(tolua_tonumber(L, 2, 0)), kMaxArrayCapacity);
    return pushArray(L, __Array::createWithCapacity(static_cast<ssize_t>(capacity)));
}

int arrayCreateWithContentsOfFile(lua_State* L)
{
    checkContainerArguments(L, "createWithContentsOfFile", "CCArray", true, {Kind::String});
    // The path is passed as a C string, so it ends at the first zero byte.
    return pushArray(L, __Array::createWithContentsOfFile(tolua_tostring(L, 2, "")));
}

// Queries.

int arrayCount(lua_State* L)
{
    checkContainerArguments(L, "count", "CCArray", false, {});
    // The argument test runs before containerSelf, so a wrong type is reported as an argument
    // error and just a null object as an invalid self.
    lua_pushnumber(L, static_cast<lua_Number>(containerSelf<__Array>(L, "count")->count()));
    return 1;
}

int arrayCapacity(lua_State* L)
{
    checkContainerArguments(L, "capacity", "CCArray", false, {});
    lua_pushnumber(L, static_cast<lua_Number>(containerSelf<__Array>(L, "capacity")->capacity()));
    return 1;
}

int arrayIndexOfObject(lua_State* L)
{
    checkContainerArguments(L, "indexOfObject", "CCArray", false, {Kind::Object});
    // Scripts have to compare with 4294967295, not with -1, to detect an absent object. A found
    // index comes through unchanged, so 3 stays 3.
    const ssize_t index = containerSelf<__Array>(L, "indexOfObject")->getIndexOfObject(refAt(L, 2));
    // Absent (-1) reads as the largest unsigned 32-bit number.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::uint32_t>(index)));
    return 1;
}

int arrayObjectAtIndex(lua_State* L)
{
    checkContainerArguments(L, "objectAtIndex", "CCArray", false, {Kind::Number});
    // The index is passed on without a shift: a script's 0 is the engine's 0, not the 1 at which
    // Lua's own arrays start.
    return pushElement(L, containerSelf<__Array>(L, "objectAtIndex")->getObjectAtIndex(indexAt(L, 2)));
}

int arrayLastObject(lua_State* L)
{
    checkContainerArguments(L, "lastObject", "CCArray", false, {});
    return pushElement(L, containerSelf<__Array>(L, "lastObject")->getLastObject());
}

int arrayRandomObject(lua_State* L)
{
    checkContainerArguments(L, "randomObject", "CCArray", false, {});
    return pushElement(L, containerSelf<__Array>(L, "randomObject")->getRandomObject());
}

int arrayIsEqualToArray(lua_State* L)
{
    checkContainerArguments(L, "isEqualToArray", "CCArray", false, {Kind::Array});
    // Both sides have to be "CCArray" values; another engine object as the argument is refused by
    // the test above.
    lua_pushboolean(L, containerSelf<__Array>(L, "isEqualToArray")->isEqualToArray(arrayAt(L, 2)));
    return 1;
}

int arrayContainsObject(lua_State* L)
{
    checkContainerArguments(L, "containsObject", "CCArray", false, {Kind::Object});
    lua_pushboolean(L, containerSelf<__Array>(L, "containsObject")->containsObject(refAt(L, 2)));
    return 1;
}

// Changes.

int arrayAddObject(lua_State* L)
{
    checkContainerArguments(L, "addObject", "CCArray", false, {Kind::Object});
    // Any type derived from "cc.Ref" passes the test. That includes another CCArray, because
    // deriveObjectFromRef puts "cc.Ref" among its ancestors.
    containerSelf<__Array>(L, "addObject")->addObject(refAt(L, 2));
    return 0;
}

int arrayAddObjectsFromArray(lua_State* L)
{
    checkContainerArguments(L, "addObjectsFromArray", "CCArray", false, {Kind::Array});
    containerSelf<__Array>(L, "addObjectsFromArray")->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}

int arrayInsertObject(lua_State* L)
{
    checkContainerArguments(L, "insertObject", "CCArray", false, {Kind::Object, Kind::Number});
    // The object comes first and the index second, the reverse of replaceObjectAtIndex.
    containerSelf<__Array>(L, "insertObject")->insertObject(refAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayRemoveLastObject(lua_State* L)
{
    checkContainerArguments(L, "removeLastObject", "CCArray", false, {Kind::Flag});
    // The flag is argument 2 here because no object or index comes before it; left out, it is
    // passed as true.
    containerSelf<__Array>(L, "removeLastObject")->removeLastObject(flagAt(L, 2));
    return 0;
}

int arrayRemoveObject(lua_State* L)
{
    checkContainerArguments(L, "removeObject", "CCArray", false, {Kind::Object, Kind::Flag});
    // With an object in front the flag moves to argument 3.
    containerSelf<__Array>(L, "removeObject")->removeObject(refAt(L, 2), flagAt(L, 3));
    return 0;
}

int arrayRemoveObjectAtIndex(lua_State* L)
{
    checkContainerArguments(L, "removeObjectAtIndex", "CCArray", false, {Kind::Number, Kind::Flag});
    // The index and the flag are converted here, so a negative index reaches the array as a huge
    // one through indexAt.
    containerSelf<__Array>(L, "removeObjectAtIndex")->removeObjectAtIndex(indexAt(L, 2), flagAt(L, 3));
    return 0;
}

int arrayRemoveObjectsInArray(lua_State* L)
{
    checkContainerArguments(L, "removeObjectsInArray", "CCArray", false, {Kind::Array});
    containerSelf<__Array>(L, "removeObjectsInArray")->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}

int arrayRemoveAllObjects(lua_State* L)
{
    checkContainerArguments(L, "removeAllObjects", "CCArray", false, {});
    containerSelf<__Array>(L, "removeAllObjects")->removeAllObjects();
    return 0;
}

int arrayFastRemoveObject(lua_State* L)
{
    checkContainerArguments(L, "fastRemoveObject", "CCArray", false, {Kind::Object});
    // Unlike removeObject this form takes no flag, and a script that passes one gets the argument
    // error.
    containerSelf<__Array>(L, "fastRemoveObject")->fastRemoveObject(refAt(L, 2));
    return 0;
}

int arrayFastRemoveObjectAtIndex(lua_State* L)
{
    checkContainerArguments(L, "fastRemoveObjectAtIndex", "CCArray", false, {Kind::Number});
    containerSelf<__Array>(L, "fastRemoveObjectAtIndex")->fastRemoveObjectAtIndex(indexAt(L, 2));
    return 0;
}

int arrayExchangeObject(lua_State* L)
{
    checkContainerArguments(L, "exchangeObject", "CCArray", false, {Kind::Object, Kind::Object});
    // Exchanges by object identity; exchangeObjectAtIndex is the form that takes positions.
    containerSelf<__Array>(L, "exchangeObject")->exchangeObject(refAt(L, 2), refAt(L, 3));
    return 0;
}

int arrayExchangeObjectAtIndex(lua_State* L)
{
    checkContainerArguments(L, "exchangeObjectAtIndex", "CCArray", false, {Kind::Number, Kind::Number});
    // Each index is converted by itself, so a negative one turns into UINT32_MAX without affecting
    // the other.
    containerSelf<__Array>(L, "exchangeObjectAtIndex")->exchangeObjectAtIndex(indexAt(L, 2), indexAt(L, 3));
    return 0;
}

int arrayReverseObjects(lua_State* L)
{
    checkContainerArguments(L, "reverseObjects", "CCArray", false, {});
    containerSelf<__Array>(L, "reverseObjects")->reverseObjects();
    return 0;
}

int arrayReduceMemoryFootprint(lua_State* L)
{
    checkContainerArguments(L, "reduceMemoryFootprint", "CCArray", false, {});
    containerSelf<__Array>(L, "reduceMemoryFootprint")->reduceMemoryFootprint();
    return 0;
}

int arrayReplaceObjectAtIndex(lua_State* L)
{
    checkContainerArguments(L, "replaceObjectAtIndex", "CCArray", false, {Kind::Number, Kind::Object, Kind::Flag});
    // The longest argument list of the array functions: the index is argument 2, the object 3 and
    // the optional flag 4.
    containerSelf<__Array>(L, "replaceObjectAtIndex")->replaceObjectAtIndex(indexAt(L, 2), refAt(L, 3), flagAt(L, 4));
    return 0;
}

// "CCString".

int pushString(lua_State* L, __String* string)
{
    // The non-const name lets the result be used wherever "CCString" or "const CCString" is
    // tested, since tolua_cclass lists the const form among a class's ancestors.
    manual::pushObject(L, string, "CCString");
    return 1;
}

// The instance functions test argument 1 as "const CCString".
__String* stringSelf(lua_State* L, const char* name, std::initializer_list<Kind> kinds = {})
{
    // The test has to come before the conversion, as containerSelf does not look at the script
    // type. Arguments after the string are described by kinds, which is empty for the plain
    // getters.
    checkContainerArguments(L, name, "const CCString", false, kinds);
    return containerSelf<__String>(L, name);
}

int stringIntValue(lua_State* L)
{
    lua_pushnumber(L, stringSelf(L, "intValue")->intValue());
    return 1;
}

int stringUintValue(lua_State* L)
{
    lua_pushnumber(L, stringSelf(L, "uintValue")->uintValue());
    return 1;
}

int stringFloatValue(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(stringSelf(L, "floatValue")->floatValue()));
    return 1;
}

int stringDoubleValue(lua_State* L)
{
    lua_pushnumber(L, stringSelf(L, "doubleValue")->doubleValue());
    return 1;
}

int stringBoolValue(lua_State* L)
{
    lua_pushboolean(L, stringSelf(L, "boolValue")->boolValue());
    return 1;
}

int stringGetCString(lua_State* L)
{
    const __String* self = stringSelf(L, "getCString");
    // Pushing with an explicit size keeps zero bytes inside the text, where a plain C string push
    // would stop at the first one.
    lua_pushlstring(L, self->getString().data(), self->getString().size());
    return 1;
}

int stringLength(lua_State* L)
{
    lua_pushnumber(L, stringSelf(L, "length")->length());
    return 1;
}

int stringCompare(lua_State* L)
{
    const __String* self = stringSelf(L, "compare", {Kind::String});
    // The other text arrives as a C string, so anything after a zero byte in it takes no part in
    // the comparison.
    lua_pushnumber(L, self->compare(tolua_tostring(L, 2, "")));
    return 1;
}

// Any engine object compares: no object is a "CCObject" to the runtime's
// tests, so the second argument is tested as "cc.Ref".
int stringIsEqual(lua_State* L)
{
    tolua_Error error{};
    // Argument 1 is tested as plain "CCString", not as the const form that stringSelf accepts. The
    // conversions below depend on these tests having passed.
    if (!tolua_isusertype(L, 1, "CCString", 0, &error) || !tolua_isusertype(L, 2, "cc.Ref", 0, &error) ||
        !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'isEqual'.", &error);
        return 0;
    }
    const __String* self = containerSelf<__String>(L, "isEqual");
    lua_pushboolean(L, self->isEqual(refAt(L, 2)));
    return 1;
}

int stringCreate(lua_State* L)
{
    checkContainerArguments(L, "create", "CCString", true, {Kind::String});
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    // Pointer and length fall back together, so a null text yields an empty string and not a read
    // through null. With the real length, zero bytes inside the text are kept.
    return pushString(L, __String::create(std::string(text ? text : "", text ? length : 0)));
}

// At most the text's own bytes are copied, whatever length is asked for.
int stringCreateWithData(lua_State* L)
{
    checkContainerArguments(L, "createWithData", "CCString", true, {Kind::String, Kind::Number});
    std::size_t available = 0;
    // Lua owns these bytes. They stay valid during the call because the string remains on the
    // stack as argument 2.
    const char* bytes = lua_tolstring(L, 2, &available);
    // For a text of 5 bytes a request for 100 gives 5 and a request for 3 gives 3, so the copy
    // cannot run past the Lua string.
    const std::size_t length = std::min<std::size_t>(manual::toUint32(tolua_tonumber(L, 3, 0)), available);
    return pushString(L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes), length));
}

int stringCreateWithContentsOfFile(lua_State* L)
{
    checkContainerArguments(L, "createWithContentsOfFile", "CCString", true, {Kind::String});
    return pushString(L, __String::createWithContentsOfFile(tolua_tostring(L, 2, "")));
}

// Adds to the table on top of the Lua stack, so it must run between tolua_beginmodule and
// tolua_endmodule of the class.
void registerFunctions(lua_State* L, std::initializer_list<luaL_Reg> functions)
{
    for (const luaL_Reg& f : functions) {
        tolua_function(L, f.name, f.func);
    }
}

} // namespace

namespace {

// The older name of the engine's object base: a "CCObject" is a "cc.Ref" to
// the runtime's type tests and method lookup, so arrays are retained,
// released and stored like every other object. Runs before any class names
// it as a base, as the runtime copies a base's ancestors at registration.
void deriveObjectFromRef(lua_State* L)
{
    // Creates the metatable for the name; the lookups below need it to exist.
    tolua_usertype(L, "CCObject");
    luaL_getmetatable(L, "CCObject");
    luaL_getmetatable(L, "cc.Ref");
    // Without a registered "cc.Ref" there is nothing to derive from. Both lookups are popped, so
    // the stack is as the caller left it.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    // Method lookup: a name not found in the "CCObject" metatable is searched for in that of
    // "cc.Ref". The call pops the "cc.Ref" metatable, and the next line pops the other.
    lua_setmetatable(L, -2);
    lua_pop(L, 1);

    // Type tests do not follow the metatable chain. They use this registry table, which maps a
    // class's metatable to the set of its ancestors' names, so the ancestry has to be entered here
    // as well.
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX); // super
    luaL_getmetatable(L, "CCObject");
    lua_rawget(L, -2); // super, ancestors
    // No ancestors are recorded yet, so a new set is stored under the metatable. The set is pushed
    // a second time because lua_rawset consumes the key and the value, and one copy must stay on
    // top for the loop.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        luaL_getmetatable(L, "CCObject");
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // The const name needs its own entry, as a test for "const cc.Ref" looks up exactly that
    // string.
    for (const char* ancestor : {"cc.Ref", "const cc.Ref"}) {
        lua_pushstring(L, ancestor);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    // Removes the ancestor set and the super table, leaving the stack balanced for the class
    // registration that follows.
    lua_pop(L, 2);
}

} // namespace

void registerArrayClass(lua_State* L)
{
    deriveObjectFromRef(L);
    // Copies the ancestors of "CCObject", so "cc.Ref" must already be among them for arrays to
    // pass as engine objects. No collector function is given.
    tolua_cclass(L, "CCArray", "CCArray", "CCObject", nullptr);
    tolua_beginmodule(L, "CCArray");
    registerFunctions(L, {
                             {"create", arrayCreate},
                             {"createWithObject", arrayCreateWithObject},
                             {"createWithArray", arrayCreateWithArray},
                             {"createWithCapacity", arrayCreateWithCapacity},
                             {"createWithContentsOfFile", arrayCreateWithContentsOfFile},
                             {"count", arrayCount},
                             {"capacity", arrayCapacity},
                             {"indexOfObject", arrayIndexOfObject},
                             {"objectAtIndex", arrayObjectAtIndex},
                             {"lastObject", arrayLastObject},
                             {"randomObject", arrayRandomObject},
                             {"isEqualToArray", arrayIsEqualToArray},
                             {"containsObject", arrayContainsObject},
                             {"addObject", arrayAddObject},
                             {"addObjectsFromArray", arrayAddObjectsFromArray},
                             {"insertObject", arrayInsertObject},
                             {"removeLastObject", arrayRemoveLastObject},
                             {"removeObject", arrayRemoveObject},
                             {"removeObjectAtIndex", arrayRemoveObjectAtIndex},
                             {"removeObjectsInArray", arrayRemoveObjectsInArray},
                             {"removeAllObjects", arrayRemoveAllObjects},
                             {"fastRemoveObject", arrayFastRemoveObject},
                             {"fastRemoveObjectAtIndex", arrayFastRemoveObjectAtIndex},
                             {"exchangeObject", arrayExchangeObject},
                             {"exchangeObjectAtIndex", arrayExchangeObjectAtIndex},
                             {"reverseObjects", arrayReverseObjects},
                             {"reduceMemoryFootprint", arrayReduceMemoryFootprint},
                             {"replaceObjectAtIndex", arrayReplaceObjectAtIndex},
                         });
    // Pops the class table that tolua_beginmodule pushed, so that later classes are not nested
    // inside CCArray.
    tolua_endmodule(L);
    // Ties the C++ type to its script name. The two differ: __Array is known to scripts as
    // "CCArray".
    LuaTypeMaps::add(&typeid(__Array), "__Array", "CCArray");
}

void registerStringClass(lua_State* L)
{
    // Derives straight from "cc.Ref", so this class does not depend on deriveObjectFromRef having
    // run.
    tolua_cclass(L, "CCString", "CCString", "cc.Ref", nullptr);
    tolua_beginmodule(L, "CCString");
    registerFunctions(L, {
                             {"intValue", stringIntValue},
                             {"uintValue", stringUintValue},
                             {"floatValue", stringFloatValue},
                             {"doubleValue", stringDoubleValue},
                             {"boolValue", stringBoolValue},
                             {"getCString", stringGetCString},
                             {"length", stringLength},
                             {"compare", stringCompare},
                             {"isEqual", stringIsEqual},
                             {"create", stringCreate},
                             {"createWithData", stringCreateWithData},
                             {"createWithContentsOfFile", stringCreateWithContentsOfFile},
                         });
    tolua_endmodule(L);
    LuaTypeMaps::add(&typeid(__String), "__String", "CCString");
}

} // namespace e2d::deprecated
