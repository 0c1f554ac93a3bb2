/*
 * Gives scripts the static functions of GameUtils and DataBase64 as Lua C functions. Three
 * templates cover the shared signatures (one text, two points, one integer), and macros make a
 * named wrapper around them for each method; initLocalStorage and showWebWin fit none of these and
 * are written out. Every wrapper takes the same path: open a GameCall, check the argument count,
 * read the arguments, ask ok() once, and only then call the native function.
 */
#include "2d/sprites/Sprite.h"
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "ui/Widget.h"
#include "utils/DataBase64.h"
#include "utils/GameUtils.h"

namespace e2d {

namespace {

using gamescript::GameCall;

// Static functions of one text argument.
template <typename R, R (*function)(const std::string&)>
int textFunction(lua_State* L, const char* cls, const char* method)
{
    GameCall call(L, cls, method);
    if (call.argc() != 1) {
        return call.wrongCountStatic(1);
    }
    // The text is held in a local, so the reference passed to the function stays valid for the
    // whole call.
    const std::string text = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    // The branch is chosen at compile time because a void call cannot be passed to result(); with
    // a plain if, the void instances would not build.
    if constexpr (std::is_void_v<R>) {
        function(text);
        return call.none();
    } else {
        return call.result(function(text));
    }
}

// Static functions of two points.
template <typename R, R (*function)(const Vec2&, const Vec2&)> int pointsFunction(lua_State* L, const char* method)
{
    GameCall call(L, "GameUtils", method);
    if (call.argc() != 2) {
        return call.wrongCountStatic(2);
    }
    // The reads take no index, so their order decides which argument each one gets. They stay
    // separate statements because C++ leaves the evaluation order of function arguments open, and
    // from and to could otherwise swap.
    const Vec2 from = call.readVec2();
    const Vec2 to = call.readVec2();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(function(from, to));
}

// Static functions of one integer.
template <typename R, R (*function)(int)> int intFunction(lua_State* L, const char* method)
{
    GameCall call(L, "GameUtils", method);
    if (call.argc() != 1) {
        return call.wrongCountStatic(1);
    }
    const int32_t value = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    if constexpr (std::is_void_v<R>) {
        function(value);
        return call.none();
    } else {
        return call.result(function(value));
    }
}

// R must be the method's exact return type, or its address does not match the template parameter
// and the build fails. The method name also becomes the wrapper's suffix and the name given to
// GameCall: string2Int yields lua_e2d_tervault_GameUtils_string2Int.
#define E2D_UTILS_TEXT(method, R)                                                                                      \
    int lua_e2d_tervault_GameUtils_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        return textFunction<R, &GameUtils::method>(L, "GameUtils", #method);                                           \
    }
#define E2D_UTILS_POINTS(method, R)                                                                                    \
    int lua_e2d_tervault_GameUtils_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        return pointsFunction<R, &GameUtils::method>(L, #method);                                                      \
    }
#define E2D_UTILS_INT(method, R)                                                                                       \
    int lua_e2d_tervault_GameUtils_##method(lua_State* L)                                                              \
    {                                                                                                                  \
        return intFunction<R, &GameUtils::method>(L, #method);                                                         \
    }

} // namespace

// The wrappers are expanded outside the unnamed namespace, which gives them external linkage so
// that other source files can refer to them.
E2D_UTILS_TEXT(string2Int, int)

E2D_UTILS_INT(int2String, std::string)

E2D_UTILS_TEXT(clearNumStr, std::string)

E2D_UTILS_TEXT(getUtf8StrLen, int)

E2D_UTILS_POINTS(getPixesPosDir, int)

E2D_UTILS_POINTS(getLogicPosDir, int)

E2D_UTILS_POINTS(getAngle, float)

E2D_UTILS_INT(getColor3, Color3B)

E2D_UTILS_INT(getColor4, Color4B)

E2D_UTILS_TEXT(getColorByHex, Color3B)

E2D_UTILS_TEXT(getLocalStorageItem, std::string)

E2D_UTILS_TEXT(removeLocalStorageItem, void)

E2D_UTILS_TEXT(vexorLogin, void)

E2D_UTILS_TEXT(CopyToClipboard, void)

E2D_UTILS_TEXT(setDefaultFont, void)

E2D_UTILS_INT(setWinCanClosed, void)

int lua_e2d_tervault_GameUtils_initLocalStorage(lua_State* L)
{
    GameCall call(L, "GameUtils", "initLocalStorage");
    if (call.argc() > 1) {
        return call.wrongCountStatic(0);
    }
    // The path is optional: without an argument nothing is read and an empty path is passed on.
    const std::string path = call.argc() == 1 ? call.readString() : std::string();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    GameUtils::initLocalStorage(path);
    return call.none();
}

int lua_e2d_tervault_GameUtils_showWebWin(lua_State* L)
{
    GameCall call(L, "GameUtils", "showWebWin");
    if (call.argc() != 2) {
        return call.wrongCountStatic(2);
    }
    // The script type name and the C++ type in the template argument have to describe the same
    // class. The host is read before the url, matching the script's argument order.
    auto* host = call.readObject<ui::Widget>("ccui.Widget");
    const std::string url = call.readString();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    GameUtils::showWebWin(host, url);
    return call.none();
}

int lua_e2d_tervault_DataBase64_EncodeData(lua_State* L)
{
    // Calls the template directly, since the text macro fixes the class to GameUtils.
    return textFunction<std::string, &DataBase64::EncodeData>(L, "DataBase64", "EncodeData");
}

int lua_e2d_tervault_DataBase64_DecodeData(lua_State* L)
{
    return textFunction<std::string, &DataBase64::DecodeData>(L, "DataBase64", "DecodeData");
}

} // namespace e2d
