// The lists of script functions the build writes (LuaBindings<Module>.txt)
// against what the launched game really registers: every function and
// property a script can reach from its globals, bound by the generator or by
// hand, is in them, and nothing listed as bound by hand is missing from the
// script state.

#include "ShellFixture.h"

#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace e2d::test {

namespace {

using ScriptFunctionListTest = ShellFixture;

// Every table reachable from the globals within three steps, once per path
// it is reached by ("T id path"), with its functions ("F id name") and its
// properties ("P id name"). Metamethods and the binding's own fields (".get",
// ".collector" ...) are no script functions.
const char* const kWalker = R"(
local seen, count, out = {}, 0, {}
local function listable(k)
  return type(k) == 'string' and k:sub(1, 2) ~= '__' and k:sub(1, 1) ~= '.'
end
local function sortedKeys(t)
  local keys = {}
  for k in next, t do if listable(k) then keys[#keys + 1] = k end end
  table.sort(keys)
  return keys
end
local queue, head = {{_G, '_G', 0}}, 1
while queue[head] do
  local t, path, depth = queue[head][1], queue[head][2], queue[head][3]
  head = head + 1
  local id = seen[t]
  out[#out + 1] = 'T\t' .. (id or count + 1) .. '\t' .. path
  if not id then
    count = count + 1
    id = count
    seen[t] = id
    for _, k in ipairs(sortedKeys(t)) do
      local v = rawget(t, k)
      if type(v) == 'function' then
        out[#out + 1] = 'F\t' .. id .. '\t' .. k
      elseif type(v) == 'table' and depth < 3 then
        queue[#queue + 1] = {v, path == '_G' and k or path .. '.' .. k, depth + 1}
      end
    end
    local get = rawget(t, '.get')
    if type(get) == 'table' then
      for _, k in ipairs(sortedKeys(get)) do out[#out + 1] = 'P\t' .. id .. '\t' .. k end
    end
  end
end
return table.concat(out, '\n')
)";

// A table of the script state: the paths it is reached by, its names.
struct ScriptTable {
    std::vector<std::string> paths;
    std::set<std::string> names;
};

// The tables of the script state that hold functions or properties.
std::vector<ScriptTable> walk(lua_State* L, std::string* error)
{
    std::map<std::string, ScriptTable> tables;
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, kWalker) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        *error = lua_tostring(L, -1);
        lua_settop(L, top);
        return {};
    }
    std::istringstream lines(lua_tostring(L, -1));
    lua_settop(L, top);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, id, text;
        std::getline(fields, kind, '\t');
        std::getline(fields, id, '\t');
        std::getline(fields, text);
        if (kind == "T")
            tables[id].paths.push_back(text);
        else
            tables[id].names.insert(text);
    }
    std::vector<ScriptTable> found;
    for (auto& entry : tables) {
        if (!entry.second.names.empty())
            found.push_back(std::move(entry.second));
    }
    return found;
}

// path + "\t" + name, for every path a table is reached by.
std::set<std::string> byPath(const std::vector<ScriptTable>& tables)
{
    std::set<std::string> entries;
    for (const auto& table : tables) {
        for (const auto& path : table.paths) {
            for (const auto& name : table.names)
                entries.insert(path + "\t" + name);
        }
    }
    return entries;
}

// Whether some path of the table holds the name in entries.
bool anyPath(const ScriptTable& table, const std::string& name, const std::set<std::string>& entries)
{
    for (const auto& path : table.paths) {
        if (entries.count(path + "\t" + name))
            return true;
    }
    return false;
}

// The functions the lists name: "generated NAME (...)" and "by hand NAME..."
// under a line that starts with the table's path.
std::set<std::string> listed(const std::vector<std::string>& folders, int* files)
{
    std::set<std::string> names;
    *files = 0;
    for (const auto& folder : folders) {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.rfind("LuaBindings", 0) != 0 || file.size() < 4 || file.compare(file.size() - 4, 4, ".txt") != 0)
                continue;
            ++*files;
            std::ifstream in(folder + "/" + file);
            std::string line, path;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#')
                    continue;
                if (line[0] != ' ') {
                    path = line.substr(0, line.find(' '));
                    continue;
                }
                std::istringstream words(line);
                std::string word, name;
                words >> word;
                if (word == "by") {
                    words >> word >> name;
                    if (word != "hand")
                        continue;
                } else if (word == "generated") {
                    words >> name;
                } else {
                    continue;
                }
                name = name.substr(0, name.find_first_of(":("));
                names.insert(path + "\t" + name);
            }
        }
        closedir(dir);
    }
    return names;
}

std::string joined(const std::vector<std::string>& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += "  " + e + "\n";
    return text;
}

TEST_F(ScriptFunctionListTest, EveryFunctionTheGameRegistersIsListedAndEveryHandWrittenOneIsRegistered)
{
    tree.write("res/main.lua", "-- registration only\n");
    if (!launchAsIs())
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    LuaEngine* engine = LuaEngine::peekInstance();
    ASSERT_NE(engine, nullptr);
    std::string error;
    const std::vector<ScriptTable> registered = walk(engine->getLuaStack()->getLuaState(), &error);
    ASSERT_TRUE(error.empty()) << error;

    // What the script language brings by itself is not ours to list.
    lua_State* bare = luaL_newstate();
    luaL_openlibs(bare);
    ASSERT_EQ(luaL_dostring(bare, "require('ffi')"), 0) << lua_tostring(bare, -1);
    const std::set<std::string> standard = byPath(walk(bare, &error));
    lua_close(bare);
    ASSERT_TRUE(error.empty()) << error;

    int files = 0;
    const std::set<std::string> lists = listed({E2D_ENGINE_SCRIPT_LISTS_DIR, E2D_GAME_SCRIPT_LISTS_DIR}, &files);
    ASSERT_GE(files, 8) << "the seven engine modules' lists and the game's";

    // A table reached by several paths (a module also in package.loaded)
    // is listed under any one of them.
    std::vector<std::string> unlisted;
    for (const auto& table : registered) {
        for (const auto& name : table.names) {
            if (!anyPath(table, name, standard) && !anyPath(table, name, lists))
                unlisted.push_back(table.paths.front() + "\t" + name);
        }
    }
    const std::set<std::string> reachable = byPath(registered);
    std::vector<std::string> missing;
    for (const auto& entry : lists) {
        if (!reachable.count(entry))
            missing.push_back(entry);
    }
    EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " registered, in no list (path, name):\n" << joined(unlisted);
    EXPECT_TRUE(missing.empty()) << missing.size() << " listed, not registered:\n" << joined(missing);
}

} // namespace

} // namespace e2d::test
