// Script functions that take one engine value in several forms, return lists
// or several values, or hand scripts native values that are not reference
// counted (owned by the script value and freed by its collector): sprites
// and polygons, material properties, camera unprojection, the view's
// touches, platform queries, whole-file reads, user defaults and the
// descendants of a batch node.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/core/Camera.h"
#include "2d/sprites/PolygonInfo.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "base/Data.h"
#include "base/events/Touch.h"
#include "base/legacy/__String.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/Properties.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <string>

namespace e2d::manual {

namespace {

// The plain type test comes first, so tables, strings and missing arguments are turned away before
// the class is examined.
bool isPolygonInfo(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TUSERDATA && isLuaValueUsertype(L, index, "cc.PolygonInfo", false);
}

// Takes the pointer as it is, without checking the class, and gives null for a missing argument.
// Callers with an arbitrary argument have to ask isPolygonInfo first.
PolygonInfo* polygonAt(lua_State* L, int index)
{
    return static_cast<PolygonInfo*>(tolua_tousertype(L, index, nullptr));
}

// Shared body of initWithPolygon and setPolygonInfo, which differ in what they return: the first
// gives the boolean result of the initialisation, the second the sprite for chaining.
int polygonInfoSprite(lua_State* L, const char* name, const char* function, bool initialise)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF2, name, argc, 1);
    }
    Sprite* sprite = self<Sprite>(L, "cc.Sprite", name);
    // Null covers both an argument of another type and a polygon value without a native object, so
    // the dereferences below need no further test.
    PolygonInfo* info = isPolygonInfo(L, 2) ? polygonAt(L, 2) : nullptr;
    if (!info) {
        return argumentsError(L, function);
    }
    if (initialise) {
        lua_pushboolean(L, sprite->initWithPolygon(*info));
        return 1;
    }
    sprite->setPolygonInfo(*info);
    return returnSelf(L);
}

// Compares the platform's integer value with the given list. Without an application object the
// answer is false.
bool isTargetPlatformIn(std::initializer_list<int> platforms)
{
    Application* application = Application::getInstance();
    if (!application) {
        return false;
    }
    const int platform = static_cast<int>(application->getTargetPlatform());
    for (int p : platforms) {
        if (p == platform) {
            return true;
        }
    }
    return false;
}

int platformQuery(lua_State* L, const char* name, std::initializer_list<int> platforms)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF2, name, argc, 0);
    }
    lua_pushboolean(L, isTargetPlatformIn(platforms));
    return 1;
}

FileUtils* fileUtilsSelf(lua_State* L, const char* name)
{
    return self<FileUtils>(L, "cc.FileUtils", name);
}

bool readFileName(lua_State* L, const char* name, std::string* out)
{
    const int argc = argumentCount(L);
    if (argc != 1 || !readLuaStdString(L, 2, out, name)) {
        countError(L, kCountF1, name, argc, 1);
    }
    return true;
}

// Reads the rect field of a polygon value. The value itself is at index 1, and
// registerPolygonInfoFields installs this function together with its setter.
int polygonRectGet(lua_State* L)
{
    PolygonInfo* info = polygonAt(L, 1);
    if (!info) {
        return selfError(L, "cc.PolygonInfo.rect");
    }
    pushLuaRect(L, info->getRect());
    return 1;
}

int polygonRectSet(lua_State* L)
{
    PolygonInfo* info = polygonAt(L, 1);
    // An assignment arrives as the polygon value and the new value, so the top is 2. Without a
    // native object the assignment is ignored.
    if (lua_gettop(L) == 2 && info) {
        Rect rect = Rect::ZERO;
        // A failed read may have filled part of the rectangle, so it is reset. An unreadable value
        // therefore clears the field instead of storing a mixture.
        if (!readLuaRect(L, 2, &rect)) {
            rect = Rect::ZERO;
        }
        info->setRect(rect);
    }
    return 0;
}

int polygonFilenameGet(lua_State* L)
{
    PolygonInfo* info = polygonAt(L, 1);
    if (!info) {
        return selfError(L, "cc.PolygonInfo.filename");
    }
    tolua_pushstring(L, info->getFilename().c_str());
    return 1;
}

int polygonFilenameSet(lua_State* L)
{
    PolygonInfo* info = polygonAt(L, 1);
    if (lua_gettop(L) == 2 && info) {
        std::string filename;
        // As with the rectangle, an unreadable value stores an empty name and not a partial one.
        if (!readLuaStdString(L, 2, &filename)) {
            filename.clear();
        }
        info->setFilename(filename);
    }
    return 0;
}

// Runs when Lua collects a polygon value that the script owns. Deleting null does nothing, so a
// value without a native object needs no test.
int collectPolygonInfo(lua_State* L)
{
    delete polygonAt(L, 1);
    return 0;
}

int collectProperties(lua_State* L)
{
    // The cast to the real class is needed for the right destructor to run; deleting through void*
    // would be undefined.
    delete static_cast<Properties*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

} // namespace

// Chooses the native overload by argument count and, for a single argument, by type: a file name
// is tried first and a polygon second.
int lua_e2d_Sprite_create(lua_State* L)
{
    const char* name = "cc.Sprite:create";
    const int argc = argumentCount(L);
    Sprite* sprite = nullptr;
    // Kept apart from the pointer so that a create call that returned null still counts as a
    // matched form. Testing sprite instead would report a failed load as a wrong argument count.
    bool created = false;
    if (argc == 0) {
        sprite = Sprite::create();
        created = true;
    } else if (argc == 2) {
        std::string file;
        Rect rect;
        // Both arguments have to be readable before anything is created; otherwise created stays
        // false and the call ends in the count error.
        if (readLuaStdString(L, 2, &file, name) && readLuaRect(L, 3, &rect, name)) {
            sprite = Sprite::create(file, rect);
            created = true;
        }
    } else if (argc == 1) {
        std::string file;
        if (readLuaStdString(L, 2, &file, name)) {
            sprite = Sprite::create(file);
            created = true;
        } else if (isPolygonInfo(L, 2) && polygonAt(L, 2)) {
            sprite = Sprite::create(*polygonAt(L, 2));
            created = true;
        }
    }
    if (!created) {
        return countError(L, kCountF5, name, argc, 2);
    }
    pushObject(L, sprite, "cc.Sprite");
    return 1;
}

int lua_e2d_Sprite_initWithPolygon(lua_State* L)
{
    return polygonInfoSprite(L, "cc.Sprite:initWithPolygon", "lua_e2d_Sprite_initWithPolygon", true);
}

int lua_e2d_Sprite_setPolygonInfo(lua_State* L)
{
    return polygonInfoSprite(L, "cc.Sprite:setPolygonInfo", "lua_e2d_Sprite_setPolygonInfo", false);
}

int lua_e2d_Properties_createNonRefCounted(lua_State* L)
{
    const char* name = "cc.Properties:createNonRefCounted";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF4, name, argc, 1);
    }
    std::string url;
    if (!readLuaStdString(L, 2, &url, name)) {
        return argumentsError(L, "lua_e2d_Properties_createNonRefCounted");
    }
    // The object is not reference counted, so it is handed over as an owned value and
    // collectProperties deletes it when Lua collects it. Pushing it with pushObject would treat it
    // as a counted object.
    pushOwnedValue(L, Properties::createNonRefCounted(url), "cc.Properties");
    return 1;
}

int lua_e2d_Application_isIOS64bit(lua_State* L)
{
    // These are raw values of the application's target platform and have to follow any renumbering
    // there. Platform 4 answers true here and in is64BitIOSDevice, while platform 3 answers true
    // only in the latter.
    return platformQuery(L, "cc.Application:isIOS64bit", {4, 5});
}

int lua_e2d_Application_is64BitIOSDevice(lua_State* L)
{
    return platformQuery(L, "cc.Application:is64BitIOSDevice", {3, 4, 5});
}

int lua_e2d_GLView_getAllTouches(lua_State* L)
{
    const char* name = "cc.GLView:getAllTouches";
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF2, name, argc, 0);
    }
    GLView* view = self<GLView>(L, "cc.GLView", name);
    const std::vector<Touch*> touches = view->getAllTouches();
    lua_newtable(L);
    // Counts only the entries actually stored, so null touches leave no gaps: {a, null, b} becomes
    // a list with a at 1 and b at 2. A gap would make the length of the Lua table unreliable.
    int index = 0;
    for (Touch* touch : touches) {
        if (touch) {
            pushObject(L, touch, "cc.Touch");
            // The touch is on top and the table just below it, hence -2; the call pops the touch
            // and leaves the table on top for the next round.
            lua_rawseti(L, -2, ++index);
        }
    }
    return 1;
}

// With one argument the source point alone is converted. With three, the script also passes a
// viewport size and a starting value for the result. Both forms return the point as a new value.
int lua_e2d_Camera_unproject(lua_State* L)
{
    const char* name = "cc.Camera:unproject";
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 3) {
        return countError(L, kCountF2, name, argc, 3);
    }
    Camera* camera = self<Camera>(L, "cc.Camera", name);
    if (argc == 1) {
        Vec3 source;
        if (!readLuaVec3(L, 2, &source, name)) {
            return argumentsError(L, "lua_e2d_Camera_project");
        }
        pushLuaVec3(L, camera->unproject(source));
        return 1;
    }
    Size viewport;
    Vec3 source;
    Vec3 result;
    // Each reader stands before && so that all three arguments are read even if an earlier one
    // fails.
    bool ok = readLuaSize(L, 2, &viewport, name);
    ok = readLuaVec3(L, 3, &source, name) && ok;
    ok = readLuaVec3(L, 4, &result, name) && ok;
    if (!ok) {
        return 0;
    }
    // The native method writes into the local result, so the script's third argument is not
    // changed and the answer has to be pushed separately.
    camera->unproject(viewport, &source, &result);
    pushLuaVec3(L, result);
    return 1;
}

int lua_e2d_FileUtils_getStringFromFile(lua_State* L)
{
    const char* name = "cc.FileUtils:getStringFromFile";
    std::string file;
    readFileName(L, name, &file);
    FileUtils* files = fileUtilsSelf(L, name);
    const std::string path = files->fullPathForFilename(file);
    // The tests run from left to right: an unresolved name gives an empty path and is not looked
    // up further, and only an existing file is read. A null text from any of these steps becomes
    // nil.
    __String* text = path.empty() || !files->isFileExist(path) ? nullptr : __String::createWithContentsOfFile(path);
    if (!text) {
        lua_pushnil(L);
        return 1;
    }
    const std::string& content = text->getString();
    // Pushed with its length so that zero bytes in the file survive. Lua makes its own copy of the
    // content.
    lua_pushlstring(L, content.data(), content.size());
    return 1;
}

int lua_e2d_FileUtils_getDataFromFile(lua_State* L)
{
    const char* name = "cc.FileUtils:getDataFromFile";
    std::string file;
    readFileName(L, name, &file);
    FileUtils* files = fileUtilsSelf(L, name);
    const Data data = files->getDataFromFile(file);
    // An empty file is returned as nil too, so a script cannot tell it from one that gave no data.
    if (data.isNull() || data.getSize() <= 0) {
        lua_pushnil(L);
        return 1;
    }
    // Lua copies the bytes here, so the buffer may be freed with data when the function returns.
    lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<std::size_t>(data.getSize()));
    return 1;
}

int lua_e2d_UserDefault_getInstance(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, "cc.UserDefault:getInstance", argc, 0);
    }
    // Pushed as a plain class value and not through pushOwnedValue, because the instance is shared
    // and must not be deleted with the script's value.
    tolua_pushusertype(L, UserDefault::getInstance(), "cc.UserDefault");
    return 1;
}

// Returns the descendants as a new list numbered from 1, skipping null entries without leaving
// gaps, as getAllTouches does.
int lua_e2d_SpriteBatchNode_getDescendants(lua_State* L)
{
    const char* name = "cc.SpriteBatchNode:getDescendants";
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF2, name, argc, 0);
    }
    auto* batch = self<SpriteBatchNode>(L, "cc.SpriteBatchNode", name);
    const std::vector<Sprite*> descendants = batch->getDescendants();
    lua_newtable(L);
    int index = 0;
    for (Sprite* sprite : descendants) {
        if (sprite) {
            pushObject(L, sprite, "cc.Sprite");
            lua_rawseti(L, -2, ++index);
        }
    }
    return 1;
}

void registerPolygonInfoFields(lua_State* L)
{
    // tolua keeps a class's metatable in the registry under the class name, so the class has to be
    // registered before this runs. Otherwise the lookup gives nil and the two fields are not
    // added.
    lua_getfield(L, LUA_REGISTRYINDEX, "cc.PolygonInfo");
    if (lua_istable(L, -1)) {
        tolua_variable(L, "rect", polygonRectGet, polygonRectSet);
        tolua_variable(L, "filename", polygonFilenameGet, polygonFilenameSet);
    }
    // Removes what lua_getfield pushed, whether a table or nil, so the stack is balanced on both
    // paths.
    lua_pop(L, 1);
    setCollector(L, "cc.PolygonInfo", collectPolygonInfo);
}

// The counterpart of createNonRefCounted: without this collector, the objects handed to scripts
// there would not be deleted by collectProperties.
void registerPropertiesCollector(lua_State* L)
{
    setCollector(L, "cc.Properties", collectProperties);
}

} // namespace e2d::manual
