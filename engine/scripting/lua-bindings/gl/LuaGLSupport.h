#pragma once
// What the GL script functions share (the "gl" module, cc.DrawPrimitives and
// cc.GLNode). Unlike the other hand-written functions they test every
// argument with the binding runtime's tests, in order, and then that nothing
// follows; the first failure raises the function's own message (a text
// starting with "#f", e.g. "#ferror in function 'glClear'.") through the
// runtime's error report, before anything else happens. Numbers convert to
// the GL parameter types: unsigned values truncated and clamped, signed ones
// truncated, floats to single precision. Only sources of this folder include
// this header. Main thread, GL context current.

#include "base/GLCalls.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <initializer_list>

namespace e2d::luagl {

enum class Arg {
    Number,         // a number or a numeric string
    Table,          // a table
    String,         // a string (nil passes and reads as "")
    Boolean,        // a boolean (nil passes and reads as false)
    OptionalNumber, // a number, or nothing at all
    OptionalTable,  // a table, or nothing at all
};

// Tests the values from index `first` on against the kinds, then that no
// value follows them; raises the message with the failed test otherwise.
void checkArguments(lua_State* L, const char* message, std::initializer_list<Arg> kinds, int first = 1);
// Raises the message for the value at the index, expected as the type.
int argumentError(lua_State* L, const char* message, int index, const char* expected);

// The message registered with a "gl" function (its first upvalue).
const char* messageOf(lua_State* L);

inline GLuint unsignedAt(lua_State* L, int index)
{
    return manual::toUint32(lua_tonumber(L, index));
}

inline GLint signedAt(lua_State* L, int index)
{
    return manual::toInt32(lua_tonumber(L, index));
}

inline GLfloat floatAt(lua_State* L, int index)
{
    return static_cast<GLfloat>(lua_tonumber(L, index));
}

// A count of elements of the size a script gives for a native block,
// truncated; false for a negative count or one whose block would exceed the
// most a single call may allocate.
bool blockCount(double value, std::size_t elementSize, std::uint64_t* count);
inline constexpr std::uint64_t kMaxBlockBytes = 64u * 1024u * 1024u;

// Entry i of the table at the index as a number (0 when missing or not a
// number).
double numberEntry(lua_State* L, int table, std::uint64_t i);

// The "gl" module (LuaGLModule.cpp).
void registerGLModule(lua_State* L);

// Its functions that take or give blocks of data (LuaGLModuleData.cpp).
int bufferData(lua_State* L);
int bufferSubData(lua_State* L);
int compressedTexImage2D(lua_State* L);
int compressedTexSubImage2D(lua_State* L);
int texImage2D(lua_State* L);
int texSubImage2D(lua_State* L);
int readPixels(lua_State* L);
int drawElements(lua_State* L);
int shaderSource(lua_State* L);
int getUniform(lua_State* L);
int uniform1fv(lua_State* L);
int uniform2fv(lua_State* L);
int uniform3fv(lua_State* L);
int uniform4fv(lua_State* L);
int uniform1iv(lua_State* L);
int uniform2iv(lua_State* L);
int uniform3iv(lua_State* L);
int uniform4iv(lua_State* L);
int uniformMatrix2fv(lua_State* L);
int uniformMatrix3fv(lua_State* L);
int uniformMatrix4fv(lua_State* L);
int vertexAttrib1fv(lua_State* L);
int vertexAttrib2fv(lua_State* L);
int vertexAttrib3fv(lua_State* L);
int vertexAttrib4fv(lua_State* L);

} // namespace e2d::luagl
