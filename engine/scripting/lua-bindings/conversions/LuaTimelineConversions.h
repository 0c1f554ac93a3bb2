#pragma once
// Conversions of the timeline's value types to and from script tables, with
// the conventions of LuaBasicConversions.h.

#include "editor-support/studio/timeline/AnimationInfo.h"

struct lua_State;

namespace e2d {

// {name, startIndex, endIndex}: a name that is not a string reads as empty,
// indices that are not numbers as 0. The end callback is never touched.
bool readLuaAnimationInfo(lua_State* L, int index, studio::timeline::AnimationInfo* out, const char* function = "");
void pushLuaAnimationInfo(lua_State* L, const studio::timeline::AnimationInfo& info);

} // namespace e2d
