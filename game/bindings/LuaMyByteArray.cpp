// The hand-written function of MyByteArray; the others are generated
// (tools/luabindgen/modules/tervault.toml).
#include "bindings/GameScriptCall.h"
#include "bindings/LuaGameModule.h"
#include "connection/MyByteArray.h"

namespace e2d {

// The receiver is resolved before the arguments are counted, so a bad self is reported even when
// the count is wrong too.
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
    // The byte array is touched only after the length has converted.
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(self->readStringByLen(length));
}

} // namespace e2d
