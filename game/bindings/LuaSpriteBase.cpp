/*
 * Connects script calls to native methods of SpriteBase and SpriteThing. A wrapper gets its
 * receiver and checks the argument count, converts the arguments in the order the script passed
 * them, and calls the native method only once the conversions have succeeded. Where several native
 * methods share a signature, a template takes the method as a compile-time argument and the
 * exported functions merely instantiate it. Optional trailing arguments get their defaults from
 * the argument count. Index limits are enforced here before the native call: 0 to 49 for the PAttr
 * family, 0 to 4 for avatar parts.
 */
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

// Hand-written methods both classes register, each under its own class name.
#define E2D_SPRITE_COMMON(Class)                                                                                       \
    E2D_GAME_OBJECT_GETTER(Class, getSprite, "cc.Sprite")                                                              \
    E2D_GAME_OPTIONAL_SETTER(Class, updateName, readBool, true)                                                        \
    E2D_GAME_OPTIONAL_SETTER(Class, refreshOthersName, readBool, true)                                                 \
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

} // namespace

// Expanded outside the unnamed namespace so the functions have external linkage. The class name is
// pasted into each function name, so the two expansions do not clash and each calls through its
// own class.
E2D_SPRITE_COMMON(SpriteBase)

E2D_SPRITE_COMMON(SpriteThing)

int lua_e2d_tervault_SpriteBase_onTick(lua_State* L)
{
    E2D_GAME_CALL(SpriteBase, onTick, 1, 1)
    call.readFloat(); // the frame time; the tick reads the clock itself
    // The frame time is discarded, yet it must still be passed and convert before the tick runs.
    E2D_GAME_CHECKED
    self->onTick();
    return call.none();
}

// Nil for a key the entity holds nothing under.
int lua_e2d_tervault_SpriteBase_NetAttr(lua_State* L)
{
    E2D_GAME_CALL(SpriteBase, NetAttr, 1, 1)
    const uint32_t key = call.readUnsigned();
    E2D_GAME_CHECKED
    const SvrerData* data = self->getThingSvrData();
    // Tested before the lookup because data may be null. The key is read 32 bits wide, so this
    // limit keeps it to 16 bits: 65535 is looked up, 65536 gives nil.
    if (!data || key > 0xFFFF) {
        return call.result(Value());
    }
    const auto& attributes = data->getAttributes();
    const auto found = attributes.find(static_cast<int>(key));
    // An entry that holds a null Value counts as absent, just like a missing key.
    if (found == attributes.end() || found->second.isNull()) {
        return call.result(Value());
    }
    // The map only decides whether there is something to return; the value itself comes from the
    // entity's own NetAttr.
    return call.result(self->NetAttr(static_cast<int>(key)));
}

// SpriteThing's own.

E2D_GAME_OPTIONAL_SETTER(SpriteThing, onMoveActionOverCallback, readFloat, 0.0f)

E2D_GAME_OPTIONAL_SETTER(SpriteThing, refreshMagicWeaponPos, readFloat, 0.0f)

namespace {

// direction, x, y as unsigned numbers.
template <void (SpriteThing::*notify)(int, int, int)> int notifyCell(lua_State* L, const char* method)
{
    // The checks run in a fixed order: receiver, argument count, conversions. The notify method is
    // reached only when all three pass, so a refused call leaves the sprite unchanged.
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

} // namespace

// The member pointer selects what runs, while the string only names the method to GameCall. The
// compiler does not compare the two, so change them together, here and in the other template
// wrappers.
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

namespace {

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
    // Three arguments are required and six may follow, which gives the range 3 to 9.
    if (argc < 3 || argc > 9) {
        return call.wrongCount(3);
    }
    const std::string name = call.readString();
    const int32_t effectId = call.readInt();
    const int32_t zOrder = call.readInt();
    // Optional arguments are positional, so a later one can be given only along with all those
    // before it. With five arguments the position and direction are read, both flags stay false
    // and both scales stay 0.
    const Vec2 position = argc >= 4 ? call.readVec2() : Vec2::ZERO;
    const int32_t direction = argc >= 5 ? call.readInt() : 0;
    const bool noDownload = argc >= 6 ? call.readBool() : false;
    const bool additive = argc >= 7 ? call.readBool() : false;
    // Eight arguments give an x scale alone; the y half of the packed value is then 0.
    const int32_t scaleX = argc >= 8 ? call.readInt() : 0;
    const int32_t scaleY = argc >= 9 ? call.readInt() : 0;
    if (!call.ok()) {
        return call.invalidArguments();
    }
    // Both halves pass through uint32_t so that a negative x is not sign-extended over the y bits:
    // x = -1 fills only the low half. With x = 2 and y = 3 the result is 3 * 2^32 + 2 =
    // 12884901890. Shifting as unsigned also avoids shifting a negative number.
    const int64_t scale = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(scaleY)) << 32) |
                                               static_cast<uint32_t>(scaleX));
    // The effect is declared to scripts as a plain cc.Sprite, not under its native class name.
    return call.object((self->*add)(name, effectId, zOrder, position, direction, noDownload, additive, scale),
                       "cc.Sprite");
}

} // namespace

int lua_e2d_tervault_SpriteThing_addEffect(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffect>(L, "addEffect");
}

// Takes the same three to nine arguments as addEffect, with the same defaults and scale packing;
// only the native method differs.
int lua_e2d_tervault_SpriteThing_addEffectBody(lua_State* L)
{
    return addEffectTo<&SpriteThing::addEffectBody>(L, "addEffectBody");
}

// Looks an effect up by name and hands it over as cc.Sprite, the type addEffect also returns, so
// scripts treat both results alike.
int lua_e2d_tervault_SpriteThing_getEffect(lua_State* L)
{
    E2D_GAME_CALL(SpriteThing, getEffect, 1, 1)
    const std::string name = call.readString();
    E2D_GAME_CHECKED
    return call.object(self->getEffect(name), "cc.Sprite");
}

int lua_e2d_tervault_SpriteThing_showBloodBar(lua_State* L)
{
    // Both arguments may be left out: no arguments means a change of 0 without force, and one
    // argument sets the change alone.
    E2D_GAME_CALL(SpriteThing, showBloodBar, 0, 2)
    const int32_t change = call.argc() >= 1 ? call.readInt() : 0;
    const bool force = call.argc() >= 2 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->showBloodBar(change, force);
    return call.none();
}

namespace {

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
    // Must come after the argument check, so that a refused call leaves the record with the
    // script, and before the run, so that the script side has already let go when the sprite takes
    // the record.
    gamescript::releaseScriptOwnership(L, record);
    // The branch is chosen at compile time because a void call cannot be passed to call.result;
    // with a plain if, the void instantiations would not compile.
    if constexpr (std::is_void_v<Result>) {
        (self->*run)(record);
        return call.none();
    } else {
        return call.result((self->*run)(record));
    }
}

} // namespace

// The only one of the three action wrappers with a result: the int from the native method goes
// back to the script.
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
    // The index is unsigned, so one comparison bounds it at both ends. Index 49 reaches the native
    // method; 50 gives 0 without calling it.
    E2D_GAME_CHECKED
    return call.result(index > 49 ? 0 : self->PAttr(static_cast<int>(index)));
}

namespace {

template <void (SpriteThing::*change)(int, int)> int changePAttr(lua_State* L, const char* method)
{
    // Shared by the set and add forms, which differ only in the member pointer; the index is
    // unsigned and the value signed, so an add can also lower an attribute.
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
    // An index past 49 is ignored without an error: the call returns nothing, just as a successful
    // one does, so a script cannot tell them apart.
    if (index <= 49) {
        (self->*change)(static_cast<int>(index), value);
    }
    return call.none();
}

} // namespace

int lua_e2d_tervault_SpriteThing_setPAttr(lua_State* L)
{
    return changePAttr<&SpriteThing::setPAttr>(L, "setPAttr");
}

int lua_e2d_tervault_SpriteThing_addPAttr(lua_State* L)
{
    return changePAttr<&SpriteThing::addPAttr>(L, "addPAttr");
}

namespace {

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
    // Read as 32 bits but narrowed to uint8_t for the native call, so 0 to 255 pass unchanged and
    // larger numbers keep only their low eight bits.
    const uint32_t opacity = call.readUnsigned();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    (self->*set)(static_cast<uint8_t>(opacity));
    return call.none();
}

} // namespace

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
    // The two cells are converted and dropped; they matter only in that both must be present and
    // convert for the jump to start.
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
    // The texts are read only so that they are checked like any other argument; hold alone reaches
    // the native method.
    call.readString();
    call.readString();
    E2D_GAME_CHECKED
    self->notifyInjury(hold);
    return call.none();
}

int lua_e2d_tervault_SpriteThing_notifyUseSkill(lua_State* L)
{
    // Skill and cell are required, the other four optional. A call with five arguments sets
    // duration and first, leaving last at -1 and mode at 0.
    E2D_GAME_CALL(SpriteThing, notifyUseSkill, 3, 7)
    const int argc = call.argc();
    const uint32_t skill = call.readUnsigned();
    const uint32_t x = call.readUnsigned();
    const uint32_t y = call.readUnsigned();
    const uint32_t duration = argc >= 4 ? call.readUnsigned() : 0;
    // Read as signed, so a script can pass the default -1 itself in order to reach a later
    // argument such as mode.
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
    // Follows the argument layout of notifyUseSkill without the final mode: omitted arguments give
    // duration 0 and -1 for both first and last.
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
    // The script passes a boolean, but the native method takes an int: true becomes 1, while false
    // or no fourth argument becomes 0.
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
    // The index is read as signed and the value as unsigned; neither is range-checked here, and
    // the native result is returned as it is.
    E2D_GAME_CALL(SpriteThing, conNumAction, 2, 2)
    const int32_t index = call.readInt();
    const uint32_t value = call.readUnsigned();
    E2D_GAME_CHECKED
    return call.result(self->conNumAction(index, static_cast<int>(value)));
}

namespace {

// The avatar part arrays: parts 0 to 4; anything larger is nil.
template <typename T, T* (SpriteThing::*read)(int) const>
int readPart(lua_State* L, const char* method, const char* declared)
{
    // T is the native type the getter returns and declared is the type name given to the script;
    // nothing checks that they fit, so each instantiation must pair them correctly.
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
    // The part is unsigned, so one comparison is enough: 4 calls the getter, while 5 skips it and
    // passes a null pointer on.
    return call.object(part <= 4 ? (self->*read)(part) : nullptr, declared);
}

} // namespace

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
    // Both arguments must convert even when the part is out of range. Part 5 with a valid texture
    // then changes nothing and returns normally.
    E2D_GAME_CHECKED
    if (part <= 4) {
        self->setClothTexture(part, texture);
    }
    return call.none();
}

int lua_e2d_tervault_SpriteThing_setColor(lua_State* L)
{
    // Calling it without an argument sets white (255, 255, 255).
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
    // The two extra flags are off unless given, so a call with one argument passes false for both,
    // whether it shows or hides the sprite.
    const bool withName = call.argc() >= 2 ? call.readBool() : false;
    const bool withLoading = call.argc() >= 3 ? call.readBool() : false;
    E2D_GAME_CHECKED
    self->setVisible(visible, withName, withLoading);
    return call.none();
}

} // namespace e2d
