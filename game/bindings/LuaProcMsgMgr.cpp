#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/MyByteArray.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// Methods of the store: the object, then a count check against the accepted
// range; every wrapper below follows it.
struct StoreCall : GameCall {
    StoreCall(lua_State* L, const char* method)
        : GameCall(L, "ProcMsgMgr", method), self(this->GameCall::self<ProcMsgMgr>())
    {
    }
    ProcMsgMgr* self;
};

#define E2D_STORE_PROLOGUE(method, low, high)                                                                          \
    StoreCall call(L, #method);                                                                                        \
    if (!call.self) {                                                                                                  \
        return call.invalidSelf();                                                                                     \
    }                                                                                                                  \
    if (call.argc() < (low) || call.argc() > (high)) {                                                                 \
        return call.wrongCount(low);                                                                                   \
    }

#define E2D_STORE_CHECKED                                                                                              \
    if (!call.ok()) {                                                                                                  \
        return call.invalidArguments();                                                                                \
    }

} // namespace

int lua_e2d_tervault_ProcMsgMgr_constructor(lua_State* L)
{
    auto call = GameCall::constructor(L, "ProcMsgMgr");
    if (call.argc() != 0) {
        return call.wrongCount(0);
    }
    gamescript::pushOwnedObject(L, new ProcMsgMgr(), "ProcMsgMgr");
    return 1;
}

int lua_e2d_tervault_ProcMsgMgr_parseSvrMsg(lua_State* L)
{
    E2D_STORE_PROLOGUE(parseSvrMsg, 2, 2)
    auto* packet = call.readObject<MyByteArray>("MyByteArray");
    const bool second = call.readBool();
    E2D_STORE_CHECKED
    if (packet) {
        call.self->parseSvrMsg(*packet, second ? 1 : 0);
    }
    return call.none();
}

namespace {

template <void (ProcMsgMgr::*send)(int, int, int, int)> int sendMove(lua_State* L, const char* method)
{
    StoreCall call(L, method);
    if (!call.self) {
        return call.invalidSelf();
    }
    if (call.argc() != 4) {
        return call.wrongCount(4);
    }
    const uint32_t mode = call.readUnsigned();
    const uint32_t direction = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_STORE_CHECKED(call.self->*send)
    (static_cast<int>(mode), static_cast<int>(direction), static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

} // namespace

int lua_e2d_tervault_ProcMsgMgr_sendPlayerMove(lua_State* L)
{
    return sendMove<&ProcMsgMgr::sendPlayerMove>(L, "sendPlayerMove");
}

int lua_e2d_tervault_ProcMsgMgr_sendFollowMoving(lua_State* L)
{
    return sendMove<&ProcMsgMgr::sendFollowMoving>(L, "sendFollowMoving");
}

int lua_e2d_tervault_ProcMsgMgr_getMap(lua_State* L)
{
    E2D_STORE_PROLOGUE(getMap, 0, 0)
    return call.object(MapLayerWorldMap::layerOf(call.self->getMap()), "MapBackgroundLayer");
}

namespace {

// addSprite and addPlayer: the store owns what it accepted, so a value made
// by "new" no longer collects it.
template <bool (ProcMsgMgr::*add)(SvrerData*, const std::string&)> int addEntity(lua_State* L, const char* method)
{
    StoreCall call(L, method);
    if (!call.self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    auto* data = call.readObject<SvrerData>("SvrerData");
    const std::string id = call.readString();
    E2D_STORE_CHECKED
    if (data && (call.self->*add)(data, id)) {
        gamescript::releaseScriptOwnership(L, data);
    }
    return call.none();
}

} // namespace

int lua_e2d_tervault_ProcMsgMgr_addSprite(lua_State* L)
{
    return addEntity<&ProcMsgMgr::addSprite>(L, "addSprite");
}

int lua_e2d_tervault_ProcMsgMgr_addPlayer(lua_State* L)
{
    return addEntity<&ProcMsgMgr::addPlayer>(L, "addPlayer");
}

namespace {

template <SvrerData* (ProcMsgMgr::*find)(const std::string&) const> int findById(lua_State* L, const char* method)
{
    StoreCall call(L, method);
    if (!call.self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const std::string id = call.readString();
    E2D_STORE_CHECKED
    return call.object((call.self->*find)(id), "SvrerData");
}

} // namespace

int lua_e2d_tervault_ProcMsgMgr_getSvrDataById(lua_State* L)
{
    return findById<&ProcMsgMgr::getSvrDataById>(L, "getSvrDataById");
}

int lua_e2d_tervault_ProcMsgMgr_getSpriteByTempId(lua_State* L)
{
    return findById<&ProcMsgMgr::getSpriteByTempId>(L, "getSpriteByTempId");
}

namespace {

// A text and an optional living-only flag (default true).
template <SvrerData* (ProcMsgMgr::*find)(const std::string&, bool) const>
int findByText(lua_State* L, const char* method)
{
    StoreCall call(L, method);
    if (!call.self) {
        return call.invalidSelf();
    }
    if (call.argc() < 1 || call.argc() > 2) {
        return call.wrongCount(1);
    }
    const std::string text = call.readString();
    const bool livingOnly = call.argc() >= 2 ? call.readBool() : true;
    E2D_STORE_CHECKED
    return call.object((call.self->*find)(text, livingOnly), "SvrerData");
}

} // namespace

int lua_e2d_tervault_ProcMsgMgr_findSpriteByName(lua_State* L)
{
    return findByText<&ProcMsgMgr::findSpriteByName>(L, "findSpriteByName");
}

int lua_e2d_tervault_ProcMsgMgr_getNearestSpriteByName(lua_State* L)
{
    return findByText<&ProcMsgMgr::getNearestSpriteByName>(L, "getNearestSpriteByName");
}

int lua_e2d_tervault_ProcMsgMgr_getNearestSpriteByTempId(lua_State* L)
{
    return findByText<&ProcMsgMgr::getNearestSpriteByTempId>(L, "getNearestSpriteByTempId");
}

int lua_e2d_tervault_ProcMsgMgr_getNearestGhost(lua_State* L)
{
    E2D_STORE_PROLOGUE(getNearestGhost, 1, 2)
    const uint32_t type = call.readUnsigned();
    const bool livingOnly = call.argc() >= 2 ? call.readBool() : true;
    E2D_STORE_CHECKED
    return call.object(call.self->getNearestGhost(static_cast<int>(type), livingOnly), "SvrerData");
}

int lua_e2d_tervault_ProcMsgMgr_isSpriteNear2Player(lua_State* L)
{
    E2D_STORE_PROLOGUE(isSpriteNear2Player, 2, 2)
    auto* a = call.readObject<SvrerData>("SvrerData");
    auto* b = call.readObject<SvrerData>("SvrerData");
    E2D_STORE_CHECKED
    return call.result(a && b && call.self->isSpriteNear2Player(a, b));
}

int lua_e2d_tervault_ProcMsgMgr_getNearSprite(lua_State* L)
{
    E2D_STORE_PROLOGUE(getNearSprite, 1, 2)
    const uint32_t type = call.readUnsigned();
    const bool livingOnly = call.argc() >= 2 ? call.readBool() : true;
    E2D_STORE_CHECKED
    return call.result(call.self->getNearSprite(static_cast<int>(type), livingOnly));
}

int lua_e2d_tervault_ProcMsgMgr_getSpriteAtPos(lua_State* L)
{
    E2D_STORE_PROLOGUE(getSpriteAtPos, 2, 4)
    const auto x = static_cast<int>(call.readUnsigned());
    const auto y = static_cast<int>(call.readUnsigned());
    const auto type = call.argc() >= 3 ? static_cast<int>(call.readUnsigned()) : 0;
    const bool livingOnly = call.argc() >= 4 ? call.readBool() : true;
    E2D_STORE_CHECKED
    return call.result(call.self->getSpriteAtPos(x, y, type, livingOnly));
}

int lua_e2d_tervault_ProcMsgMgr_checkSpriteAtPos(lua_State* L)
{
    E2D_STORE_PROLOGUE(checkSpriteAtPos, 2, 3)
    const auto x = static_cast<int>(call.readUnsigned());
    const auto y = static_cast<int>(call.readUnsigned());
    const auto type = call.argc() >= 3 ? static_cast<int>(call.readUnsigned()) : 0;
    E2D_STORE_CHECKED
    return call.result(call.self->checkSpriteAtPos(x, y, type));
}

int lua_e2d_tervault_ProcMsgMgr_getAroundSprites(lua_State* L)
{
    E2D_STORE_PROLOGUE(getAroundSprites, 2, 5)
    const auto x = static_cast<int>(call.readUnsigned());
    const auto y = static_cast<int>(call.readUnsigned());
    const auto type = call.argc() >= 3 ? static_cast<int>(call.readUnsigned()) : 0;
    const int32_t range = call.argc() >= 4 ? call.readInt() : 1;
    const bool livingOnly = call.argc() >= 5 ? call.readBool() : true;
    E2D_STORE_CHECKED
    return call.result(call.self->getAroundSprites(x, y, type, range, livingOnly));
}

namespace {

// The sector and the rectangle queries: x, y, type, two sizes, a direction
// and the living-monsters-only flag, all required.
template <ValueVector (ProcMsgMgr::*query)(int, int, int, int, int, int, bool) const>
int areaQuery(lua_State* L, const char* method)
{
    StoreCall call(L, method);
    if (!call.self) {
        return call.invalidSelf();
    }
    if (call.argc() != 7) {
        return call.wrongCount(7);
    }
    const auto x = static_cast<int>(call.readUnsigned());
    const auto y = static_cast<int>(call.readUnsigned());
    const auto type = static_cast<int>(call.readUnsigned());
    const int32_t first = call.readInt();
    const int32_t second = call.readInt();
    const int32_t direction = call.readInt();
    const bool livingOnly = call.readBool();
    E2D_STORE_CHECKED
    return call.result((call.self->*query)(x, y, type, first, second, direction, livingOnly));
}

} // namespace

int lua_e2d_tervault_ProcMsgMgr_getSectorSprites(lua_State* L)
{
    return areaQuery<&ProcMsgMgr::getSectorSprites>(L, "getSectorSprites");
}

int lua_e2d_tervault_ProcMsgMgr_getRectangeSprites(lua_State* L)
{
    return areaQuery<&ProcMsgMgr::getRectangeSprites>(L, "getRectangeSprites");
}

int lua_e2d_tervault_ProcMsgMgr_logicPos2PixesPos(lua_State* L)
{
    E2D_STORE_PROLOGUE(logicPos2PixesPos, 2, 2)
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    E2D_STORE_CHECKED
    return call.result(call.self->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y)));
}

int lua_e2d_tervault_ProcMsgMgr_getMapStatus(lua_State* L)
{
    E2D_STORE_PROLOGUE(getMapStatus, 2, 2)
    const std::string map = call.readString();
    const int32_t key = call.readInt();
    E2D_STORE_CHECKED
    pushLuaValueMapIntKey(L, call.self->getMapStatus(map, key));
    return 1;
}

} // namespace e2d
