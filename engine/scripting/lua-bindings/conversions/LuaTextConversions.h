#pragma once
// Conversions of the text types to and from script tables, with the
// conventions of LuaBasicConversions.h.

#include "2d/text/TTFConfig.h"

struct lua_State;

namespace e2d {

// {fontFilePath, fontSize, glyphs, customGlyphs, distanceFieldEnabled,
// outlineSize}. A path that is not a string reads as empty; size and
// outline as integers (default 0); glyphs default to the printable ASCII
// set; the distance field is on only for the boolean true. customGlyphs
// points into the script string, so the result is valid only while that
// string is alive; when the field is not a string it is the empty text.
// The style flags are not part of the table and are left alone.
bool readLuaTTFConfig(lua_State* L, int index, TTFConfig* out, const char* function = "");
// Absent custom glyphs are pushed as the empty string.
void pushLuaTTFConfig(lua_State* L, const TTFConfig& config);

} // namespace e2d
