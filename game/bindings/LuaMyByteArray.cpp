#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/MyByteArray.h"

namespace e2d {

namespace {

using gamescript::GameCall;

E2D_GAME_NEW(MyByteArray)

int lua_e2d_tervault_MyByteArray_create(lua_State* L)
{
    GameCall call(L, "MyByteArray", "create");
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

E2D_GAME_ACTION(MyByteArray, clean)
E2D_GAME_GETTER(MyByteArray, getBytesLen)
E2D_GAME_GETTER(MyByteArray, getBytesPos)
E2D_GAME_GETTER(MyByteArray, getBytesAvailable)
E2D_GAME_SETTER(MyByteArray, setPos, readInt)
E2D_GAME_GETTER(MyByteArray, readMyBytes)
E2D_GAME_GETTER(MyByteArray, readUByte)
E2D_GAME_GETTER(MyByteArray, readShort)
E2D_GAME_GETTER(MyByteArray, readUShort)
E2D_GAME_GETTER(MyByteArray, readInt)
E2D_GAME_GETTER(MyByteArray, readUInt)
E2D_GAME_GETTER(MyByteArray, readFloat)
E2D_GAME_GETTER(MyByteArray, readDouble)
E2D_GAME_GETTER(MyByteArray, readString)

int lua_e2d_tervault_MyByteArray_writeByte(lua_State* L)
{
    GameCall call(L, "MyByteArray", "writeByte");
    auto* self = call.self<MyByteArray>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 1) {
        return call.wrongCount(1);
    }
    const int32_t value = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    self->writeByte(static_cast<int8_t>(static_cast<uint8_t>(value)));
    return call.none();
}

E2D_GAME_SETTER(MyByteArray, writeUByte, readByte)
E2D_GAME_SETTER(MyByteArray, writeShort, readShort)
E2D_GAME_SETTER(MyByteArray, writeUShort, readUShort)
E2D_GAME_SETTER(MyByteArray, writeInt, readInt)
E2D_GAME_SETTER(MyByteArray, writeUInt, readUnsigned)
E2D_GAME_SETTER(MyByteArray, writeFloat, readFloat)
E2D_GAME_SETTER(MyByteArray, writeDouble, readNumber)

// Two native forms (a string object, then a C string) of one count: a value
// that reads as neither is reported as a count mismatch.
int lua_e2d_tervault_MyByteArray_writeString(lua_State* L)
{
    GameCall call(L, "MyByteArray", "writeString");
    auto* self = call.self<MyByteArray>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() == 1) {
        const std::string text = call.readString();
        if (call.ok()) {
            self->writeString(text);
            return call.none();
        }
    }
    return call.wrongCount(1);
}

int lua_e2d_tervault_MyByteArray_writeStringByLen(lua_State* L)
{
    GameCall call(L, "MyByteArray", "writeStringByLen");
    auto* self = call.self<MyByteArray>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const std::string text = call.readString();
    const int32_t length = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    self->writeStringByLen(text, length);
    return call.none();
}

} // namespace

int lua_e2d_tervault_MyByteArray_readStringByLen(lua_State* L)
{
    GameCall call(L, "MyByteArray", "readStringByLen");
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

int lua_register_e2d_tervault_MyByteArray(lua_State* L)
{
    gamescript::registerGameClass(L, "MyByteArray", "", gamescript::collectObject<MyByteArray>, &typeid(MyByteArray),
                                  {
                                      {"new", lua_e2d_tervault_MyByteArray_constructor},
                                      {"create", lua_e2d_tervault_MyByteArray_create},
                                      {"clean", lua_e2d_tervault_MyByteArray_clean},
                                      {"getBytesLen", lua_e2d_tervault_MyByteArray_getBytesLen},
                                      {"getBytesPos", lua_e2d_tervault_MyByteArray_getBytesPos},
                                      {"getBytesAvailable", lua_e2d_tervault_MyByteArray_getBytesAvailable},
                                      {"setPos", lua_e2d_tervault_MyByteArray_setPos},
                                      {"readMyBytes", lua_e2d_tervault_MyByteArray_readMyBytes},
                                      {"readUByte", lua_e2d_tervault_MyByteArray_readUByte},
                                      {"readShort", lua_e2d_tervault_MyByteArray_readShort},
                                      {"readUShort", lua_e2d_tervault_MyByteArray_readUShort},
                                      {"readInt", lua_e2d_tervault_MyByteArray_readInt},
                                      {"readUInt", lua_e2d_tervault_MyByteArray_readUInt},
                                      {"readFloat", lua_e2d_tervault_MyByteArray_readFloat},
                                      {"readDouble", lua_e2d_tervault_MyByteArray_readDouble},
                                      {"readString", lua_e2d_tervault_MyByteArray_readString},
                                      {"writeByte", lua_e2d_tervault_MyByteArray_writeByte},
                                      {"writeUByte", lua_e2d_tervault_MyByteArray_writeUByte},
                                      {"writeShort", lua_e2d_tervault_MyByteArray_writeShort},
                                      {"writeUShort", lua_e2d_tervault_MyByteArray_writeUShort},
                                      {"writeInt", lua_e2d_tervault_MyByteArray_writeInt},
                                      {"writeUInt", lua_e2d_tervault_MyByteArray_writeUInt},
                                      {"writeFloat", lua_e2d_tervault_MyByteArray_writeFloat},
                                      {"writeDouble", lua_e2d_tervault_MyByteArray_writeDouble},
                                      {"writeString", lua_e2d_tervault_MyByteArray_writeString},
                                      {"writeStringByLen", lua_e2d_tervault_MyByteArray_writeStringByLen},
                                  });
    return 1;
}

} // namespace e2d
