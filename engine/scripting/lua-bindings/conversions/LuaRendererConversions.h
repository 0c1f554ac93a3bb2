#pragma once
// Conversions of the renderer's value types to and from script tables, with
// the same conventions as LuaBasicConversions.h: readers take an absolute
// stack position, return true on success and leave the stack as they found
// it; pushers push one new table each, with the keys their reader reads.

#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexTypes.h"

struct lua_State;

namespace e2d {

// {src, dst}; missing keys read as 0, numbers truncated to unsigned.
bool readLuaBlendFunc(lua_State* L, int index, BlendFunc* out, const char* function = "");
void pushLuaBlendFunc(lua_State* L, const BlendFunc& blend);

// Missing keys keep defaults (name "Arial", size 32, alignments 0, white
// fill). A present "shadowEnabled" makes the three shadow keys count, an
// enabled stroke the two stroke keys; enabling resets the group first so a
// table that only switches it on gets usable values. A value that is not a
// table gives false.
bool readLuaFontDefinition(lua_State* L, int index, FontDefinition* out, const char* function = "");
void pushLuaFontDefinition(lua_State* L, const FontDefinition& definition);

// Program introspection for scripts; there is nothing to read back.
void pushLuaUniform(lua_State* L, const Uniform& uniform);
void pushLuaVertexAttrib(lua_State* L, const VertexAttrib& attrib);

} // namespace e2d
