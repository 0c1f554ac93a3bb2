#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/SvrerData.h"

namespace e2d {

namespace {

using gamescript::GameCall;

} // namespace

E2D_GAME_NEW(SvrerData)

int lua_e2d_tervault_SvrerData_create(lua_State* L)
{
    GameCall call(L, "SvrerData", "create");
    if (call.argc() != 0) {
        return call.wrongCountStatic(0);
    }
    // Owned by its script value until the store takes it (addSprite,
    // addPlayer), so a table never handed over does not leak.
    gamescript::pushOwnedObject(L, SvrerData::create(), "SvrerData");
    return 1;
}

// Reads what setNetValue stored, under any 16-bit key; nil when absent.
int lua_e2d_tervault_SvrerData_NetAttr(lua_State* L)
{
    GameCall call(L, "SvrerData", "NetAttr");
    auto* self = call.self<SvrerData>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const int16_t key = call.readShort();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    const auto& attributes = self->getAttributes();
    const auto found = attributes.find(key);
    return call.result(found != attributes.end() ? found->second : Value());
}

int lua_e2d_tervault_SvrerData_setNetValue(lua_State* L)
{
    GameCall call(L, "SvrerData", "setNetValue");
    auto* self = call.self<SvrerData>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const uint16_t key = call.readUShort();
    const Value value = call.readValue();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    self->setNetValue(key, value);
    return call.none();
}

} // namespace e2d
