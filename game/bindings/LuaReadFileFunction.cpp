#include "bindings/LuaReadFileFunction.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

int luaReadFile(lua_State* L)
{
    const int count = lua_gettop(L);
    const int type = count > 0 ? lua_type(L, count) : LUA_TNONE;
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        log("bsReadFile: needs a path, got %s", count > 0 ? lua_typename(L, type) : "no argument");
        lua_pushliteral(L, "");
        return 1;
    }
    std::size_t length = 0;
    lua_pushvalue(L, count); // converting a number in place would change the caller's value
    const char* text = lua_tolstring(L, -1, &length);
    const std::string path(text, length);
    lua_pop(L, 1);

    FileUtils* files = FileUtils::getInstance();
    Data data = files ? files->getDataFromFile(path) : Data();
    if (data.isNull()) {
        // An empty file reads as null as well; only a missing or unreadable one is worth a line.
        if (!files || !files->isFileExist(path))
            log("bsReadFile: cannot read '%.256s': no such file", path.c_str());
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<std::size_t>(data.getSize()));
    return 1;
}

void registerReadFileFunction(lua_State* L)
{
    lua_pushcfunction(L, luaReadFile);
    lua_setglobal(L, "bsReadFile");
}

} // namespace e2d
