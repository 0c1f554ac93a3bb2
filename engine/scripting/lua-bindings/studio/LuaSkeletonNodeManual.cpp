/*
 * Gives scripts a skeleton's bones as a Lua table, by adding one function to the class table of
 * ccs.SkeletonNode. The table is built anew on each call, so a script that changes it does not
 * change the skeleton's own map.
 */
#include "scripting/lua-bindings/studio/LuaSkeletonNodeManual.h"

#include "editor-support/studio/timeline/SkeletonNode.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

namespace e2d {

namespace {

constexpr const char* kSkeletonNodeType = "ccs.SkeletonNode";

// A table from bone name to the registered bone.
int skeletonNodeGetAllSubBonesMap(lua_State* L)
{
    auto* skeleton = manual::self<studio::timeline::SkeletonNode>(L, kSkeletonNodeType,
                                                                  "lua_e2d_studio_SkeletonNode_getAllSubBonesMap");
    const int argc = manual::argumentCount(L);
    if (argc != 0) {
        return manual::countError(L, manual::kCountF2, "ccs.SkeletonNode:getAllSubBonesMap", argc, 0);
    }
    lua_newtable(L);
    for (const auto& [name, bone] : skeleton->getAllSubBonesMap()) {
        lua_pushstring(L, name.c_str());
        manual::pushObject(L, bone, "ccs.BoneNode");
        // Pops the name and the bone, which leaves the table on top for the next pair; until then
        // it lies below both, at -3.
        lua_rawset(L, -3);
    }
    return 1;
}

} // namespace

void registerSkeletonNodeManual(lua_State* L)
{
    const int top = lua_gettop(L);
    manual::addFunctions(L, kSkeletonNodeType, {{"getAllSubBonesMap", skeletonNodeGetAllSubBonesMap}});
    lua_settop(L, top);
}

} // namespace e2d
