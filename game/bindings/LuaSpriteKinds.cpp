// The hand-written "new" of ActionData; the other functions are generated
// (tools/luabindgen/modules/tervault.toml). Records come from the native
// pool: a script's record is one of its own, with its direction set.
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "world/ActionData.h"

namespace e2d {

// A record of its own (not the shared pool's) whose info entry 1 holds the value.
int lua_e2d_tervault_ActionData_constructor(lua_State* L)
{
    auto call = gamescript::GameCall::constructor(L, "ActionData");
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const uint32_t value = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    ActionData* record = ActionData::create(static_cast<int>(value));
    record->reset();
    record->setInfo(1, static_cast<int32_t>(value));
    gamescript::pushOwnedObject(L, record, "ActionData");
    return 1;
}

} // namespace e2d
