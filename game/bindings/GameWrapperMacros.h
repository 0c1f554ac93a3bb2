#pragma once
// Shorthands for the many wrappers that differ only in names: a method or
// static function without arguments, and a method of one argument without
// a result. Each defines lua_e2d_tervault_<Class>_<method> in the enclosing
// namespace; everything else is written out where it is bound.

#include "bindings/GameScriptCall.h"

// The prologue of a method of Class: the object, then the accepted counts
// (an invalid self or a count outside [low, high] returns the error).
#define E2D_GAME_CALL(Class, method, low, high)                                                                        \
    e2d::gamescript::GameCall call(L, #Class, #method);                                                                \
    auto* self = call.self<Class>();                                                                                   \
    if (!self) {                                                                                                       \
        return call.invalidSelf();                                                                                     \
    }                                                                                                                  \
    if (call.argc() < (low) || call.argc() > (high)) {                                                                 \
        return call.wrongCount(low);                                                                                   \
    }

// After the arguments are read: the invalid-arguments error if any was not.
#define E2D_GAME_CHECKED                                                                                               \
    if (!call.ok()) {                                                                                                  \
        return call.invalidArguments();                                                                                \
    }

// A method without arguments whose result is pushed by its type.
#define E2D_GAME_GETTER(Class, method)                                                                                 \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        ::e2d::gamescript::GameCall call(L, #Class, #method);                                                          \
        auto* self = call.self<Class>();                                                                               \
        if (!self) {                                                                                                   \
            return call.invalidSelf();                                                                                 \
        }                                                                                                              \
        if (call.argc() != 0) {                                                                                        \
            return call.wrongCount(0);                                                                                 \
        }                                                                                                              \
        return call.result(self->method());                                                                            \
    }

// A method without arguments or result.
#define E2D_GAME_ACTION(Class, method)                                                                                 \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        ::e2d::gamescript::GameCall call(L, #Class, #method);                                                          \
        auto* self = call.self<Class>();                                                                               \
        if (!self) {                                                                                                   \
            return call.invalidSelf();                                                                                 \
        }                                                                                                              \
        if (call.argc() != 0) {                                                                                        \
            return call.wrongCount(0);                                                                                 \
        }                                                                                                              \
        self->method();                                                                                                \
        return call.none();                                                                                            \
    }

// A method of one argument, read by the GameCall reader, without result.
#define E2D_GAME_SETTER(Class, method, reader)                                                                         \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        ::e2d::gamescript::GameCall call(L, #Class, #method);                                                          \
        auto* self = call.self<Class>();                                                                               \
        if (!self) {                                                                                                   \
            return call.invalidSelf();                                                                                 \
        }                                                                                                              \
        if (call.argc() != 1) {                                                                                        \
            return call.wrongCount(1);                                                                                 \
        }                                                                                                              \
        auto value = call.reader();                                                                                    \
        if (!call.ok()) {                                                                                              \
            return call.invalidArguments();                                                                            \
        }                                                                                                              \
        self->method(value);                                                                                           \
        return call.none();                                                                                            \
    }

// A static accessor without arguments returning a plain object.
#define E2D_GAME_INSTANCE(Class, method)                                                                               \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        ::e2d::gamescript::GameCall call(L, #Class, #method);                                                          \
        if (call.argc() != 0) {                                                                                        \
            return call.wrongCountStatic(0);                                                                           \
        }                                                                                                              \
        return call.object(Class::method(), #Class);                                                                   \
    }

// A method without arguments whose result, passed through convert, is an
// object pushed under its most specific script type.
#define E2D_GAME_OBJECT_GETTER_OF(Class, method, declared, convert)                                                    \
    int lua_e2d_tervault_##Class##_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        ::e2d::gamescript::GameCall call(L, #Class, #method);                                                          \
        auto* self = call.self<Class>();                                                                               \
        if (!self) {                                                                                                   \
            return call.invalidSelf();                                                                                 \
        }                                                                                                              \
        if (call.argc() != 0) {                                                                                        \
            return call.wrongCount(0);                                                                                 \
        }                                                                                                              \
        return call.object(convert(self->method()), declared);                                                         \
    }
