#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/SvrerData.h"
#include "renderer/Texture2D.h"
#include "world/ActionData.h"
#include "world/FrameData.h"
#include "world/SpriteBase.h"
#include "world/SpriteEffectShader.h"
#include "world/SpriteThing.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// Methods both classes register, each under its own class name.
#define E2D_SPRITE_COMMON(Class)                                                                                       \
    E2D_GAME_GETTER(Class, getModelHeight)                                                                             \
    E2D_GAME_ACTION(Class, leaveVision)                                                                                \
    E2D_GAME_GETTER(Class, getLogicY)                                                                                  \
    E2D_GAME_GETTER(Class, getLogicX)                                                                                  \
    E2D_GAME_OBJECT_GETTER(Class, getSprite, "cc.Sprite")                                                              \
    E2D_GAME_ACTION(Class, onRender)                                                                                   \
    E2D_GAME_SETTER(Class, setShowOrHide, readBool)                                                                    \
    E2D_GAME_OPTIONAL_SETTER(Class, updateName, readBool, true)                                                        \
    E2D_GAME_ACTION(Class, enterVisual)                                                                                \
    E2D_GAME_SETTER(Class, setShaderName, readString)                                                                  \
    E2D_GAME_ACTION(Class, detach)                                                                                     \
    E2D_GAME_OPTIONAL_SETTER(Class, refreshOthersName, readBool, true)                                                 \
    E2D_GAME_SETTER(Class, doSelected, readBool)                                                                       \
    E2D_GAME_SETTER(Class, removeSpriteEffect, readString)                                                             \
    int lua_e2d_tervault_##Class##_checkTouchThing(lua_State* L)                                                       \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, checkTouchThing, 1, 1)                                                                    \
        const Vec2 point = call.readVec2();                                                                            \
        E2D_GAME_CHECKED                                                                                               \
        return call.result(self->checkTouchThing(point));                                                              \
    }                                                                                                                  \
    int lua_e2d_tervault_##Class##_handleTouch(lua_State* L)                                                           \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, handleTouch, 1, 1)                                                                        \
        const Vec2 point = call.readVec2();                                                                            \
        E2D_GAME_CHECKED                                                                                               \
        return call.result(self->handleTouch(point));                                                                  \
    }                                                                                                                  \
    int lua_e2d_tervault_##Class##_attach(lua_State* L)                                                                \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, attach, 1, 1)                                                                             \
        auto* layer = call.readObject<Layer>("cc.Layer");                                                              \
        E2D_GAME_CHECKED                                                                                               \
        self->attach(layer);                                                                                           \
        return call.none();                                                                                            \
    }                                                                                                                  \
    int lua_e2d_tervault_##Class##_setLogicPos(lua_State* L)                                                           \
    {                                                                                                                  \
        E2D_GAME_CALL(Class, setLogicPos, 2, 2)                                                                        \
        const uint32_t x = call.readUnsigned();                                                                        \
        const uint32_t y = call.readUnsigned();                                                                        \
        E2D_GAME_CHECKED                                                                                               \
        self->setLogicPos(static_cast<int>(x), static_cast<int>(y));                                                   \
        return call.none();                                                                                            \
    }

#define E2D_SPRITE_COMMON_FUNCTIONS(Class)                                                                             \
    {"getModelHeight", lua_e2d_tervault_##Class##_getModelHeight},                                                     \
        {"leaveVision", lua_e2d_tervault_##Class##_leaveVision},                                                       \
        {"checkTouchThing", lua_e2d_tervault_##Class##_checkTouchThing},                                               \
        {"getLogicY", lua_e2d_tervault_##Class##_getLogicY}, {"attach", lua_e2d_tervault_##Class##_attach},            \
        {"handleTouch", lua_e2d_tervault_##Class##_handleTouch}, {"getSprite", lua_e2d_tervault_##Class##_getSprite},  \
        {"onRender", lua_e2d_tervault_##Class##_onRender},                                                             \
        {"setShowOrHide", lua_e2d_tervault_##Class##_setShowOrHide},                                                   \
        {"updateName", lua_e2d_tervault_##Class##_updateName},                                                         \
        {"enterVisual", lua_e2d_tervault_##Class##_enterVisual},                                                       \
        {"setShaderName", lua_e2d_tervault_##Class##_setShaderName}, {"detach", lua_e2d_tervault_##Class##_detach},    \
        {"getLogicX", lua_e2d_tervault_##Class##_getLogicX},                                                           \
        {"refreshOthersName", lua_e2d_tervault_##Class##_refreshOthersName},                                           \
        {"doSelected", lua_e2d_tervault_##Class##_doSelected},                                                         \
        {"setLogicPos", lua_e2d_tervault_##Class##_setLogicPos},                                                       \
    {                                                                                                                  \
        "removeSpriteEffect", lua_e2d_tervault_##Class##_removeSpriteEffect                                            \
    }

E2D_SPRITE_COMMON(SpriteBase)
E2D_SPRITE_COMMON(SpriteThing)

// SpriteBase's own.

int lua_e2d_tervault_SpriteBase_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteBase>(L, "SpriteBase");
}

int lua_e2d_tervault_SpriteBase_onTick(lua_State* L)
{
    E2D_GAME_CALL(SpriteBase, onTick, 1, 1)
    call.readFloat(); // the frame time; the tick reads the clock itself
    E2D_GAME_CHECKED
    self->onTick();
    return call.none();
}

E2D_GAME_GETTER(SpriteBase, getInjuryCount)
E2D_GAME_GETTER(SpriteBase, getLogicPosition)
E2D_GAME_GETTER(SpriteBase, isAttached)
E2D_GAME_OBJECT_GETTER(SpriteBase, getThingSvrData, "SvrerData")
E2D_GAME_GETTER(SpriteBase, getType)
E2D_GAME_GETTER(SpriteBase, isInVisual)
E2D_GAME_SETTER(SpriteBase, addInjury, readInt)

// Nil for a key the entity holds nothing under.
int lua_e2d_tervault_SpriteBase_NetAttr(lua_State* L)
{
    E2D_GAME_CALL(SpriteBase, NetAttr, 1, 1)
    const uint32_t key = call.readUnsigned();
    E2D_GAME_CHECKED
    const SvrerData* data = self->getThingSvrData();
    if (!data || key > 0xFFFF) {
        return call.result(Value());
    }
    const auto& attributes = data->getAttributes();
    const auto found = attributes.find(static_cast<int>(key));
    if (found == attributes.end() || found->second.isNull()) {
        return call.result(Value());
    }
    return call.result(self->NetAttr(static_cast<int>(key)));
}

// SpriteThing's own.

int lua_e2d_tervault_SpriteThing_constructor(lua_State* L)
{
    return gamescript::newWithServerData<SpriteThing>(L, "SpriteThing");
}

E2D_GAME_ACTION(SpriteThing, actionCallBack)
E2D_GAME_SETTER(SpriteThing, notifyDead, readInt)
E2D_GAME_OPTIONAL_SETTER(SpriteThing, onMoveActionOverCallback, readFloat, 0.0f)
E2D_GAME_OBJECT_GETTER(SpriteThing, getWingEffectSprite, "cc.Sprite")
E2D_GAME_OBJECT_GETTER(SpriteThing, getSprite2, "cc.Sprite")
E2D_GAME_ACTION(SpriteThing, notifyRelive)
E2D_GAME_ACTION(SpriteThing, actionDieCallBack)
E2D_GAME_ACTION(SpriteThing, cancleMoving)
E2D_GAME_ACTION(SpriteThing, notifyModelChange)
E2D_GAME_ACTION(SpriteThing, handleNotifyMount)
E2D_GAME_OBJECT_GETTER(SpriteThing, getMagicWeaponSprite, "cc.Sprite")
E2D_GAME_OPTIONAL_SETTER(SpriteThing, refreshMagicWeaponPos, readFloat, 0.0f)
E2D_GAME_ACTION(SpriteThing, updateModel)
E2D_GAME_ACTION(SpriteThing, removeAllActions)
E2D_GAME_ACTION(SpriteThing, doNextAction)
E2D_GAME_ACTION(SpriteThing, notifyMagicWeaponChange)
E2D_GAME_ACTION(SpriteThing, refreshHeadPos)
E2D_GAME_ACTION(SpriteThing, refreshBloodBar)
E2D_GAME_ACTION(SpriteThing, doIdle)
E2D_GAME_ACTION(SpriteThing, actionReset)
E2D_GAME_ACTION(SpriteThing, updateClothShader)
E2D_GAME_ACTION(SpriteThing, notifyWingEffectChange)
E2D_GAME_OBJECT_GETTER(SpriteThing, getThingNameSprite, "cc.Sprite")
E2D_GAME_ACTION(SpriteThing, realUpdateName)

// direction, x, y as unsigned numbers.
template <void (SpriteThing::*notify)(int, int, int)> int notifyCell(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 3) {
        return call.wrongCount(3);
    }
    const uint32_t direction = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    (self->*notify)(static_cast<int>(direction), static_cast<int>(x), static_cast<int>(y));
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyStopMove(lua_State* L)
{
    return notifyCell<&SpriteThing::notifyStopMove>(L, "notifyStopMove");
}

int lua_e2d_tervault_SpriteThing_notifyForceMove(lua_State* L)
{
    return notifyCell<&SpriteThing::notifyForceMove>(L, "notifyForceMove");
}

int lua_e2d_tervault_SpriteThing_notifyWalk(lua_State* L)
{
    return notifyCell<&SpriteThing::notifyWalk>(L, "notifyWalk");
}

int lua_e2d_tervault_SpriteThing_notifyFollowerPos(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyFollowerPos, 3, 3)
    const int32_t direction = call.readInt();
    const int32_t x = call.readInt();
    const int32_t y = call.readInt();
    E2D_GAME_CHECKED
    self->notifyFollowerPos(direction, x, y);
    return call.none();
}

// name, effect id, z order, [position], [direction], [no download],
// [additive], [x scale], [y scale]: the two scales are packed as the native
// side keeps them (x in the low 32 bits, y in the high ones).
template <SpriteEffectShader* (SpriteThing::*add)(const std::string&, int, int, const Vec2&, int, bool, bool, int64_t)>
int addEffectTo(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    const int argc = call.argc();
    if (argc < 3 || argc > 9) {
        return call.wrongCount(3);
    }
    const std::string name = call.readString();
    const int32_t effectId = call.readInt();
    const int32_t zOrder = call.readInt();
    const Vec2 position = argc >= 4 ? call.readVec2() : Vec2::ZERO;
    const int32_t direction = argc >= 5 ? call.readInt() : 0;
    const bool noDownload = argc >= 6 ? call.readBool() : false;
    const bool additive = argc >= 7 ? call.readBool() : false;
    const int32_t scaleX = argc >= 8 ? call.readInt() : 0;
    const int32_t scaleY = argc >= 9 ? call.readInt() : 0;
    if (!call.ok()) {
        return call.invalidArguments();
    }
    const int64_t scale = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(scaleY)) << 32) |
                                               static_cast<uint32_t>(scaleX));
    return call.object((self->*add)(name, effectId, zOrder, position, direction, noDownload, additive, scale),
                       "cc.Sprite");
}

int lua_e2d_tervault_SpriteThing_addEffect(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffect>(L, "addEffect");
}

int lua_e2d_tervault_SpriteThing_addEffectBody(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffectBody>(L, "addEffectBody");
}

int lua_e2d_tervault_SpriteThing_isEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, isEffect, 1, 1)
    const std::string name = call.readString();
    E2D_GAME_CHECKED
    return call.result(self->isEffect(name));
}

int lua_e2d_tervault_SpriteThing_getEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, getEffect, 1, 1)
    const std::string name = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getEffect(name), "cc.Sprite");
}

int lua_e2d_tervault_SpriteThing_showBloodBar(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, showBloodBar, 0, 2)
    const int32_t change = call.argc() >= 1 ? call.readInt() : 0;
    const bool force = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->showBloodBar(change, force);
    return call.none();
}

// The record passes to the sprite (its queue, then the shared pool), so a
// value made by "new" no longer collects it.
template <typename Result, Result (SpriteThing::*run)(ActionData*)> int runAction(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    auto* record = call.readObject<ActionData>("ActionData");
    if (!call.ok()) {
        return call.invalidArguments();
    }
    gamescript::releaseScriptOwnership(L, record);
    if constexpr (std::is_void_v<Result>) {
        (self->*run)(record);
        return call.none();
    } else {
        return call.result((self->*run)(record));
    }
}

int lua_e2d_tervault_SpriteThing_pushAction(lua_State* L)
{
    return runAction<int, &SpriteThing::pushAction>(L, "pushAction");
}

int lua_e2d_tervault_SpriteThing_doForceAction(lua_State* L)
{
    return runAction<void, &SpriteThing::doForceAction>(L, "doForceAction");
}

int lua_e2d_tervault_SpriteThing_doAction(lua_State* L)
{
    return runAction<void, &SpriteThing::doAction>(L, "doAction");
}

int lua_e2d_tervault_SpriteThing_PAttr(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, PAttr, 1, 1)
    const uint32_t index = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(index > 49 ? 0 : self->PAttr(static_cast<int>(index)));
}

template <void (SpriteThing::*change)(int, int)> int changePAttr(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const uint32_t index = call.readUnsigned();
    const int32_t value = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    if (index <= 49) {
        (self->*change)(static_cast<int>(index), value);
    }
    return call.none();
}

int lua_e2d_tervault_SpriteThing_setPAttr(lua_State* L)
{
    return changePAttr<&SpriteThing::setPAttr>(L, "setPAttr");
}

int lua_e2d_tervault_SpriteThing_addPAttr(lua_State* L)
{
    return changePAttr<&SpriteThing::addPAttr>(L, "addPAttr");
}

int lua_e2d_tervault_SpriteThing_notifyStatisChange(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyStatisChange, 2, 2)
    const int32_t kind = call.readInt();
    const int32_t value = call.readInt();
    E2D_GAME_CHECKED
    self->notifyStatisChange(kind, value);
    return call.none();
}

template <void (SpriteThing::*set)(uint8_t)> int setOpacityOf(lua_State* L, const char* method)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const uint32_t opacity = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    (self->*set)(static_cast<uint8_t>(opacity));
    return call.none();
}

int lua_e2d_tervault_SpriteThing_setOpacityNoName(lua_State* L)
{
    return setOpacityOf<&SpriteThing::setOpacityNoName>(L, "setOpacityNoName");
}

int lua_e2d_tervault_SpriteThing_setOpacity(lua_State* L)
{
    return setOpacityOf<&SpriteThing::setOpacity>(L, "setOpacity");
}

// Two cells of the jump; the native jump reads its target from the entity.
int lua_e2d_tervault_SpriteThing_notifyJump(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyJump, 2, 2)
    call.readUnsigned();
    call.readUnsigned();
    E2D_GAME_CHECKED
    self->notifyJump();
    return call.none();
}

// The amount recovered; the native recovery reads the entity's points.
int lua_e2d_tervault_SpriteThing_notifyRecovery(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyRecovery, 1, 1)
    call.readInt();
    E2D_GAME_CHECKED
    self->notifyRecovery();
    return call.none();
}

// The hold time and two texts the native injury does not show.
int lua_e2d_tervault_SpriteThing_notifyInjury(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyInjury, 3, 3)
    const int32_t hold = call.readInt();
    call.readString();
    call.readString();
    E2D_GAME_CHECKED
    self->notifyInjury(hold);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyUseSkill(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyUseSkill, 3, 7)
    const int argc = call.argc();
    const uint32_t skill = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint32_t duration = argc >= 4 ? call.readUnsigned() : 0;
    const int32_t first = argc >= 5 ? call.readInt() : -1;
    const int32_t last = argc >= 6 ? call.readInt() : -1;
    const int32_t mode = argc >= 7 ? call.readInt() : 0;
    E2D_GAME_CHECKED
    self->notifyUseSkill(static_cast<int>(skill), static_cast<int>(x), static_cast<int>(y), static_cast<int>(duration),
                         first, last, mode);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyHitBack(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyHitBack, 3, 6)
    const int argc = call.argc();
    const uint32_t kind = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint32_t duration = argc >= 4 ? call.readUnsigned() : 0;
    const int32_t first = argc >= 5 ? call.readInt() : -1;
    const int32_t last = argc >= 6 ? call.readInt() : -1;
    E2D_GAME_CHECKED
    self->notifyHitBack(static_cast<int>(kind), static_cast<int>(x), static_cast<int>(y), static_cast<int>(duration),
                        first, last);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyRun(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyRun, 3, 4)
    const uint32_t direction = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const bool mode = call.argc() >= 4 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->notifyRun(static_cast<int>(direction), static_cast<int>(x), static_cast<int>(y), mode ? 1 : 0);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyTurnDir(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, notifyTurnDir, 1, 1)
    const uint32_t direction = call.readUnsigned();
    E2D_GAME_CHECKED
    self->notifyTurnDir(static_cast<int>(direction));
    return call.none();
}

int lua_e2d_tervault_SpriteThing_conNumAction(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, conNumAction, 2, 2)
    const int32_t index = call.readInt();
    const uint32_t value = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(self->conNumAction(index, static_cast<int>(value)));
}

// The avatar part arrays: parts 0 to 4; anything larger is nil.
template <typename T, T* (SpriteThing::*read)(int) const>
int readPart(lua_State* L, const char* method, const char* declared)
{
    GameCall call(L, "SpriteThing", method);
    auto* self = call.self<SpriteThing>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const uint16_t part = call.readUShort();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.object(part <= 4 ? (self->*read)(part) : nullptr, declared);
}

int lua_e2d_tervault_SpriteThing_getClothTexture(lua_State* L)
{
    return readPart<Texture2D, &SpriteThing::getClothTexture>(L, "getClothTexture", "cc.Texture2D");
}

int lua_e2d_tervault_SpriteThing_getclothSprite(lua_State* L)
{
    return readPart<SpriteEffectShader, &SpriteThing::getclothSprite>(L, "getclothSprite", "cc.Sprite");
}

int lua_e2d_tervault_SpriteThing_getDressFrame(lua_State* L)
{
    return readPart<FrameData, &SpriteThing::getDressFrame>(L, "getDressFrame", "FrameData");
}

int lua_e2d_tervault_SpriteThing_setClothTexture(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, setClothTexture, 2, 2)
    const uint16_t part = call.readUShort();
    auto* texture = call.readObject<Texture2D>("cc.Texture2D");
    E2D_GAME_CHECKED
    if (part <= 4) {
        self->setClothTexture(part, texture);
    }
    return call.none();
}

int lua_e2d_tervault_SpriteThing_setColor(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, setColor, 0, 1)
    const Color3B color = call.argc() == 1 ? call.readColor3B() : Color3B(255, 255, 255);
    E2D_GAME_CHECKED
    self->setColor(color);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_setVisible(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, setVisible, 1, 3)
    const bool visible = call.readBool();
    const bool withName = call.argc() >= 2 ? call.readBool() : false;
    const bool withLoading = call.argc() >= 3 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->setVisible(visible, withName, withLoading);
    return call.none();
}

} // namespace

int lua_register_e2d_tervault_SpriteBase(lua_State* L)
{
    gamescript::registerGameClass(L, "SpriteBase", "", gamescript::collectObject<SpriteBase>, &typeid(SpriteBase),
                                  {
                                      {"new", lua_e2d_tervault_SpriteBase_constructor},
                                      E2D_SPRITE_COMMON_FUNCTIONS(SpriteBase),
                                      {"onTick", lua_e2d_tervault_SpriteBase_onTick},
                                      {"getInjuryCount", lua_e2d_tervault_SpriteBase_getInjuryCount},
                                      {"getLogicPosition", lua_e2d_tervault_SpriteBase_getLogicPosition},
                                      {"isAttached", lua_e2d_tervault_SpriteBase_isAttached},
                                      {"getThingSvrData", lua_e2d_tervault_SpriteBase_getThingSvrData},
                                      {"getType", lua_e2d_tervault_SpriteBase_getType},
                                      {"isInVisual", lua_e2d_tervault_SpriteBase_isInVisual},
                                      {"addInjury", lua_e2d_tervault_SpriteBase_addInjury},
                                      {"NetAttr", lua_e2d_tervault_SpriteBase_NetAttr},
                                  });
    return 1;
}

int lua_register_e2d_tervault_SpriteThing(lua_State* L)
{
    gamescript::registerGameClass(
        L, "SpriteThing", "SpriteBase", gamescript::collectObject<SpriteThing>, &typeid(SpriteThing),
        {
            {"new", lua_e2d_tervault_SpriteThing_constructor},
            E2D_SPRITE_COMMON_FUNCTIONS(SpriteThing),
            {"actionCallBack", lua_e2d_tervault_SpriteThing_actionCallBack},
            {"notifyDead", lua_e2d_tervault_SpriteThing_notifyDead},
            {"notifyStopMove", lua_e2d_tervault_SpriteThing_notifyStopMove},
            {"onMoveActionOverCallback", lua_e2d_tervault_SpriteThing_onMoveActionOverCallback},
            {"getWingEffectSprite", lua_e2d_tervault_SpriteThing_getWingEffectSprite},
            {"addEffect", lua_e2d_tervault_SpriteThing_addEffect},
            {"getSprite2", lua_e2d_tervault_SpriteThing_getSprite2},
            {"notifyRelive", lua_e2d_tervault_SpriteThing_notifyRelive},
            {"isEffect", lua_e2d_tervault_SpriteThing_isEffect},
            {"showBloodBar", lua_e2d_tervault_SpriteThing_showBloodBar},
            {"actionDieCallBack", lua_e2d_tervault_SpriteThing_actionDieCallBack},
            {"addEffectBody", lua_e2d_tervault_SpriteThing_addEffectBody},
            {"cancleMoving", lua_e2d_tervault_SpriteThing_cancleMoving},
            {"pushAction", lua_e2d_tervault_SpriteThing_pushAction},
            {"PAttr", lua_e2d_tervault_SpriteThing_PAttr},
            {"notifyStatisChange", lua_e2d_tervault_SpriteThing_notifyStatisChange},
            {"notifyModelChange", lua_e2d_tervault_SpriteThing_notifyModelChange},
            {"setOpacityNoName", lua_e2d_tervault_SpriteThing_setOpacityNoName},
            {"handleNotifyMount", lua_e2d_tervault_SpriteThing_handleNotifyMount},
            {"getMagicWeaponSprite", lua_e2d_tervault_SpriteThing_getMagicWeaponSprite},
            {"refreshMagicWeaponPos", lua_e2d_tervault_SpriteThing_refreshMagicWeaponPos},
            {"doForceAction", lua_e2d_tervault_SpriteThing_doForceAction},
            {"notifyJump", lua_e2d_tervault_SpriteThing_notifyJump},
            {"setOpacity", lua_e2d_tervault_SpriteThing_setOpacity},
            {"notifyRecovery", lua_e2d_tervault_SpriteThing_notifyRecovery},
            {"notifyUseSkill", lua_e2d_tervault_SpriteThing_notifyUseSkill},
            {"conNumAction", lua_e2d_tervault_SpriteThing_conNumAction},
            {"updateModel", lua_e2d_tervault_SpriteThing_updateModel},
            {"getClothTexture", lua_e2d_tervault_SpriteThing_getClothTexture},
            {"getclothSprite", lua_e2d_tervault_SpriteThing_getclothSprite},
            {"notifyInjury", lua_e2d_tervault_SpriteThing_notifyInjury},
            {"removeAllActions", lua_e2d_tervault_SpriteThing_removeAllActions},
            {"doNextAction", lua_e2d_tervault_SpriteThing_doNextAction},
            {"setClothTexture", lua_e2d_tervault_SpriteThing_setClothTexture},
            {"getDressFrame", lua_e2d_tervault_SpriteThing_getDressFrame},
            {"notifyMagicWeaponChange", lua_e2d_tervault_SpriteThing_notifyMagicWeaponChange},
            {"refreshHeadPos", lua_e2d_tervault_SpriteThing_refreshHeadPos},
            {"notifyForceMove", lua_e2d_tervault_SpriteThing_notifyForceMove},
            {"getEffect", lua_e2d_tervault_SpriteThing_getEffect},
            {"refreshBloodBar", lua_e2d_tervault_SpriteThing_refreshBloodBar},
            {"notifyHitBack", lua_e2d_tervault_SpriteThing_notifyHitBack},
            {"doIdle", lua_e2d_tervault_SpriteThing_doIdle},
            {"actionReset", lua_e2d_tervault_SpriteThing_actionReset},
            {"setColor", lua_e2d_tervault_SpriteThing_setColor},
            {"notifyWalk", lua_e2d_tervault_SpriteThing_notifyWalk},
            {"addPAttr", lua_e2d_tervault_SpriteThing_addPAttr},
            {"updateClothShader", lua_e2d_tervault_SpriteThing_updateClothShader},
            {"notifyFollowerPos", lua_e2d_tervault_SpriteThing_notifyFollowerPos},
            {"doAction", lua_e2d_tervault_SpriteThing_doAction},
            {"notifyTurnDir", lua_e2d_tervault_SpriteThing_notifyTurnDir},
            {"notifyWingEffectChange", lua_e2d_tervault_SpriteThing_notifyWingEffectChange},
            {"getThingNameSprite", lua_e2d_tervault_SpriteThing_getThingNameSprite},
            {"setPAttr", lua_e2d_tervault_SpriteThing_setPAttr},
            {"realUpdateName", lua_e2d_tervault_SpriteThing_realUpdateName},
            {"notifyRun", lua_e2d_tervault_SpriteThing_notifyRun},
            {"setVisible", lua_e2d_tervault_SpriteThing_setVisible},
        });
    return 1;
}

} // namespace e2d
