// Script loading for LuaStack: which file executeScriptFile reads, the
// module loader behind require, and decryption of signed chunks.

#include "scripting/lua-bindings/runtime/LuaStack.h"

#include "base/Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"
#include "platform/SafeName.h"
#include "scripting/lua-bindings/runtime/LuaStackSupport.h"
#include "scripting/lua-bindings/runtime/Xxtea.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#ifndef E2D_SCRIPT_CIPHER_KEY
#define E2D_SCRIPT_CIPHER_KEY ""
#endif
#ifndef E2D_SCRIPT_CIPHER_SIGN
#define E2D_SCRIPT_CIPHER_SIGN ""
#endif

namespace e2d {

namespace {

constexpr const char kCompiledSuffix[] = ".luac";
constexpr const char kSourceSuffix[] = ".lua";

// The compiler takes a chunk's size as an int: larger files are refused by
// their size before they are read.
constexpr std::int64_t kMaxScriptBytes = INT_MAX;
// Lines of places a require names when it finds nothing, at most.
constexpr std::size_t kMaxPlacesNamed = 64;

// Cuts everything from the last ".luac" on, or else a trailing ".lua".
std::string stripScriptSuffix(const std::string& name)
{
    const std::size_t compiled = name.rfind(kCompiledSuffix);
    if (compiled != std::string::npos) {
        return name.substr(0, compiled);
    }
    const std::size_t sourceLength = sizeof(kSourceSuffix) - 1;
    if (name.size() >= sourceLength && name.compare(name.size() - sourceLength, sourceLength, kSourceSuffix) == 0) {
        return name.substr(0, name.size() - sourceLength);
    }
    return name;
}

// The chunk name of a script file: its path below the resource root, so that
// error messages name the file however deep the root's folder is; the name
// as resolved when the file lies elsewhere.
std::string chunkNameOf(const FileUtils& files, const std::string& fullPath, const std::string& name)
{
    std::string below = files.pathBelowResourceRoot(fullPath);
    return below.empty() ? name : below;
}

// A module's file name, as built from a package.path entry, that names a
// place in the game's files: relative to the search paths and never
// climbing out of them.
bool isInsideTheGame(const std::string& name)
{
    return unsafeNameReason(name) == nullptr;
}

LuaStack* stackOfState(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(kLuaStackRegistryKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

} // namespace

std::string LuaStack::builtinCipherKey()
{
    return E2D_SCRIPT_CIPHER_KEY;
}

std::string LuaStack::builtinCipherSign()
{
    return E2D_SCRIPT_CIPHER_SIGN;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName)
{
    const char* name = chunkName ? chunkName : "";
    if (!chunk || chunkSize < 0) {
        chunk = "";
        chunkSize = 0;
    }
    const std::size_t signLength = _xxteaSign.size();
    if (_xxteaEnabled && signLength > 0 && static_cast<std::size_t>(chunkSize) >= signLength &&
        std::memcmp(chunk, _xxteaSign.data(), signLength) == 0) {
        std::size_t plainLength = 0;
        unsigned char* plain =
            Xxtea::decrypt(reinterpret_cast<const unsigned char*>(chunk) + signLength,
                           static_cast<std::size_t>(chunkSize) - signLength,
                           reinterpret_cast<const unsigned char*>(_xxteaKey.data()), _xxteaKey.size(), &plainLength);
        if (!plain) {
            // A wrong key must not pass for an empty script that succeeded.
            log("LuaStack: cannot load \"%s\": encrypted chunk does not decrypt with the key set", name);
            ++_unloadedScripts;
            lua_pushfstring(L, "cannot decrypt %s", name);
            return LUA_ERRSYNTAX;
        }
        const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(plain), plainLength, name);
        std::free(plain);
        return status;
    }
    return luaL_loadbuffer(L, chunk, static_cast<std::size_t>(chunkSize), name);
}

int LuaStack::executeScriptFile(const char* filename)
{
    _lastScriptFileOutcome = ScriptFileOutcome::Missing;
    _lastScriptFileResult = 0.0;
    _lastScriptFileResultShown = "nothing";
    FileUtils* files = FileUtils::getInstance();
    if (!filename || !files) {
        log("LuaStack: cannot run a script: %s", filename ? "no file system" : "no file name");
        return 0;
    }
    // The source form first: a ".lua" beside a ".luac" of the same name is
    // the one that runs (modules found by require prefer the compiled form).
    std::string name = stripScriptSuffix(filename);
    bool found = false;
    // Found means a lookup found the name, a broken link included: a broken
    // main.lua is refused as one rather than passed over for the other form.
    for (const char* suffix : {kSourceSuffix, kCompiledSuffix}) {
        if (!files->fullPathForFilename(name + suffix).empty()) {
            name += suffix;
            found = true;
            break;
        }
    }
    if (!found && !files->isFileExist(name)) {
        // A link to nothing is named as what it is, not as a missing file.
        for (const char* suffix : {kSourceSuffix, kCompiledSuffix}) {
            std::string why;
            const std::string link = files->findBrokenLink(name + suffix, &why);
            if (!link.empty()) {
                log("LuaStack: cannot run \"%s\": %s", link.c_str(), why.c_str());
                _lastScriptFileOutcome = ScriptFileOutcome::Unreadable;
                return 0;
            }
        }
        log("LuaStack: cannot run \"%s\": no such file on the search paths", filename);
        return 0;
    }
    const std::string fullPath = files->fullPathForFilename(name);
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    std::string why;
    if (files->loadFileInto(fullPath, buffer, kMaxScriptBytes, &why) != FileUtils::Status::Ok || data.isNull()) {
        // There but not read: name the file that was tried and why.
        log("LuaStack: cannot run \"%s\": %s", fullPath.c_str(), why.empty() ? "the file is empty" : why.c_str());
        _lastScriptFileOutcome = ScriptFileOutcome::Unreadable;
        return 0;
    }
    const std::string chunkName = chunkNameOf(*files, fullPath, name);
    if (luaLoadBuffer(_state, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                      chunkName.c_str()) != 0) {
        const char* message = lua_tostring(_state, -1);
        log("LuaStack: cannot load \"%s\": %s", fullPath.c_str(), message ? message : "unknown error");
        ++_unloadedScripts;
        lua_pop(_state, 1);
        _lastScriptFileOutcome = ScriptFileOutcome::Unloadable;
        return 0;
    }
    bool raised = false;
    const int result =
        callWithHandlerBelow(0, insertTraceback(-1), &raised, &_lastScriptFileResult, &_lastScriptFileResultShown);
    // Set after the run: scripts the chunk ran on its way set it too.
    _lastScriptFileOutcome = raised ? ScriptFileOutcome::Raised : ScriptFileOutcome::Ran;
    return result;
}

int loadScriptModule(lua_State* L)
{
    std::string name = stripScriptSuffix(luaL_checkstring(L, 1));
    for (char& c : name) {
        if (c == '.') {
            c = '/';
        }
    }
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "path");
    const char* pathText = lua_tostring(L, -1);
    std::string path = pathText ? pathText : "";
    lua_pop(L, 2);

    FileUtils* files = FileUtils::getInstance();
    if (!files) {
        lua_pushliteral(L, "\n\tno file system to look in");
        return 1;
    }
    if (!isInsideTheGame(name)) {
        lua_pushliteral(L, "\n\tthe name leads outside the game's files: not searched");
        return 1;
    }
    // What require says when nothing is found: every place looked at in the
    // game's files, and the path entries that were not looked at.
    std::string notFound;
    std::size_t placesNamed = 0;
    std::size_t placesLeft = 0;
    std::string candidate;
    bool found = false;
    std::size_t start = 0;
    while (!found) {
        const std::size_t end = path.find(';', start);
        const std::string fullEntry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string entry = fullEntry;
        if (entry.compare(0, 2, "./") == 0) {
            entry.erase(0, 2);
        }
        const std::size_t mark = entry.find("?.lua");
        const std::string prefix = mark == std::string::npos ? entry : entry.substr(0, mark);
        if (!isInsideTheGame(prefix + name)) {
            notFound += "\n\tpackage.path entry '" + fullEntry + "' not searched: it leads outside the game's files";
        } else {
            for (const char* suffix : {kCompiledSuffix, kSourceSuffix}) {
                if (files->isFileExist(prefix + name + suffix)) {
                    candidate = prefix + name + suffix;
                    found = true;
                    break;
                }
                for (const std::string& place : files->candidatePathsFor(prefix + name + suffix)) {
                    if (placesNamed < kMaxPlacesNamed) {
                        // A link to nothing is passed over like a missing
                        // file, but named as what it is.
                        std::string why;
                        if (RegularFile::examine(place, RegularFile::kNoSizeLimit, &why) ==
                            RegularFile::Refusal::BrokenLink) {
                            notFound += "\n\tfile '" + place + "': " + why;
                        } else {
                            notFound += "\n\tno file '" + place + "'";
                        }
                        ++placesNamed;
                    } else {
                        ++placesLeft;
                    }
                }
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (!found) {
        if (placesLeft > 0) {
            notFound += "\n\tand " + std::to_string(placesLeft) + " more places in the game's files";
        }
        lua_pushstring(L, notFound.c_str());
        return 1;
    }
    Data data;
    ResizableBufferAdapter<Data> buffer(&data);
    std::string why;
    if (files->loadFileInto(candidate, buffer, kMaxScriptBytes, &why) != FileUtils::Status::Ok || data.isNull()) {
        const std::string message =
            "\n\tcannot read '" + candidate + "': " + (why.empty() ? std::string("the file is empty") : why);
        lua_pushstring(L, message.c_str());
        return 1;
    }
    LuaStack* stack = stackOfState(L);
    const int status = stack ? stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                                                    static_cast<int>(data.getSize()), candidate.c_str())
                             : luaL_loadbuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                                               static_cast<std::size_t>(data.getSize()), candidate.c_str());
    if (status != 0) {
        // require joins the loaders' messages as they come: the compile
        // error goes on lines of its own after the places looked at before
        // it, naming the module and the file.
        const char* error = lua_tostring(L, -1);
        const std::string message = "\n\terror loading module '" + std::string(luaL_checkstring(L, 1)) +
                                    "' from file '" + files->fullPathForFilename(candidate) + "':\n\t" +
                                    (error ? error : "(no message)");
        lua_pop(L, 1);
        lua_pushlstring(L, message.data(), message.size());
    }
    return 1;
}

} // namespace e2d
