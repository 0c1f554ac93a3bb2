// The hand-written functions of MyByteArray; the others are generated
// (tools/luabindgen/modules/tervault.toml).
#include "bindings/GameScriptCall.h"
#include "bindings/LuaGameModule.h"
#include "connection/MyByteArray.h"

namespace e2d {

int lua_e2d_tervault_MyByteArray_create(lua_State* L)
{
    gamescript::GameCall call(L, "MyByteArray", "create");
    if (call.argc() != 1) {
        return call.wrongCountStatic(1);
    }
    const int capacity = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    // Owned by its script value, like one made by "new": nothing native keeps
    // a script's array, and an uncollected one would leak.
    MyByteArray* array = MyByteArray::create(capacity);
    if (!array) {
        lua_pushnil(L);
        return 1;
    }
    gamescript::pushOwnedObject(L, array, "MyByteArray");
    return 1;
}

int lua_e2d_tervault_MyByteArray_readStringByLen(lua_State* L)
{
    gamescript::GameCall call(L, "MyByteArray", "readStringByLen");
    auto* self = call.self<MyByteArray>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const int32_t length = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(self->readStringByLen(length));
}

} // namespace e2d
