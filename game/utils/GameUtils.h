#pragma once
// Small helpers of the game's scripts and of the native message handling:
// number and text conversion, directions and angles between points, colours
// from numbers and hex text, text splitting, a web view inside a node, a
// sprite from Base64 image data, the scripts' key-value store and the crash
// reporter's user id. No state; main thread only (nodes, the store).
//
// Directions are screen directions: 0 up, 1 up-right, 2 right, 3 down-right,
// 4 down, 5 down-left, 6 left, 7 up-left.

#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Vec2.h"

#include <string>
#include <vector>

namespace e2d {

class Node;
class Sprite;

class GameUtils {
public:
    GameUtils() = default;

    // The decimal integer at the start of the text (blanks and a sign
    // allowed), clamped to the int range; 0 when there is none.
    static int string2Int(const std::string& text);
    static std::string int2String(int value);
    static std::string clearNumStr(const std::string& text);
    // Characters (code points) of a UTF-8 text.
    static int getUtf8StrLen(const std::string& text);
    // The pieces between separators, empty ones kept; at least one piece.
    static std::vector<std::string> stringSplit(const std::string& text, char separator);

    // Angle of the move from one point to the other in degrees, in (0, 360]
    // (straight along +x gives 360); not a number when the points are equal.
    static float getAngle(const Vec2& from, const Vec2& to);
    // Direction of a move in screen pixels (y up); 4 for equal points.
    static int getPixesPosDir(const Vec2& from, const Vec2& to);
    // Direction of a move in map cells (y down); 0 for equal points.
    static int getLogicPosDir(const Vec2& from, const Vec2& to);

    // Blue from bits 0..7; red and green (bits 16..23, 8..15) only when the
    // value is above 999,999.
    static Color3B getColor3(int value);
    // Bits 16..23, 8..15, 0..7 and alpha 0.
    static Color4B getColor4(int value);
    // "0xRRGGBB", or any text longer than 7 characters, read from offsets 2,
    // 4 and 6; a group that is missing or not hexadecimal gives 0. White for
    // every other text.
    static Color3B getColorByHex(const std::string& text);

    // The node's web view child "webview" (made when missing) fills the
    // node, whatever kind of node it is, and loads the URL. A null node does
    // nothing.
    static void showWebWin(Node* host, const std::string& url);
    // Null when the text does not decode to an image.
    static Sprite* createSpriteFromBase64(const std::string& base64);

    static void initLocalStorage(const std::string& path = "");
    static void freeLocalStorage();
    static void setLocalStorageItem(const std::string& key, const std::string& value);
    // Empty when the key is absent or the store is closed.
    static std::string getLocalStorageItem(const std::string& key);
    static void removeLocalStorageItem(const std::string& key);
    static void clearLocalStorage();

    // Hands the user id to the installed crash reporter, if any.
    static void vexorLogin(const std::string& userId);
    // Wall-clock milliseconds (with the fraction of the microseconds).
    static double getTime();

    // The clipboard, the default font and the window's close button belong
    // to the platform bridge; these do nothing here.
    static void CopyToClipboard(const std::string& text);
    static void setDefaultFont(const std::string& font);
    static void setWinCanClosed(int flag);
};

} // namespace e2d
