/*
 * Static helpers that keep nothing between calls of their own. The parsing helpers answer unusable
 * input with a default, 0 or white, instead of an error. The two direction functions share one
 * path: getAngle gives degrees, directionBySector finds the 45-degree sector, and a table per
 * coordinate system turns that sector into a direction number. The storage functions pass straight
 * through to the engine's local store, which initLocalStorage opens and freeLocalStorage closes.
 */
#include "utils/GameUtils.h"

#include "2d/core/Node.h"
#include "2d/core/Utils.h"
#include "2d/sprites/Sprite.h"
#include "base/UTFConversion.h"
#include "network/LocalStorage.h"
#include "platform/CrashReporter.h"
#include "ui/views/WebView.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sys/time.h>

namespace e2d {

namespace {

// One sector table per coordinate system: index 0 is the sector around the
// +x axis, then counter-clockwise in steps of 45 degrees.
int directionBySector(float angle, const int (&sectors)[8], int none)
{
    // This sector straddles the wrap from 360 to 0, so it needs two ranges. A move straight along
    // +x arrives from getAngle as 360, which is why that end is inclusive.
    if ((angle >= 337.5f && angle <= 360.0f) || (angle > 0.0f && angle < 22.5f)) {
        return sectors[0];
    }
    for (int i = 1; i < 8; ++i) {
        // The ranges are half open, so a border angle belongs to one sector: 67.5 is refused by i
        // = 1 (22.5 up to 67.5) and taken by i = 2.
        const float low = 22.5f + 45.0f * static_cast<float>(i - 1);
        if (angle >= low && angle < low + 45.0f) {
            return sectors[i];
        }
    }
    return none; // equal points: the angle is not a number
}

// strtol stops at the first character that is not hexadecimal, so "1G" gives 1 while "G1" gives 0.
// A minus sign would produce a negative value, which also becomes 0.
int hexByte(const std::string& text, size_t offset)
{
    if (offset + 2 > text.size()) {
        return 0;
    }
    const std::string group = text.substr(offset, 2);
    char* end = nullptr;
    const long value = std::strtol(group.c_str(), &end, 16);
    return end != group.c_str() && value >= 0 ? static_cast<int>(value) : 0;
}

} // namespace

int GameUtils::string2Int(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll saturates on overflow and is wider than int, so even a text of thirty digits reaches
    // the clamps below. Trailing text is ignored: "12ab" gives 12.
    const long long value = std::strtoll(start, &end, 10);
    if (end == start) {
        return 0;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string GameUtils::int2String(int value)
{
    return std::to_string(value);
}

// Drops the digits and keeps the rest: "lv12a" gives "lva". Bytes of multi-byte UTF-8 characters
// lie outside '0' to '9' and stay intact.
std::string GameUtils::clearNumStr(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c < '0' || c > '9') {
            out += c;
        }
    }
    return out;
}

int GameUtils::getUtf8StrLen(const std::string& text)
{
    return static_cast<int>(countUTF8LeadBytes(text.data(), text.size()));
}

std::vector<std::string> GameUtils::stringSplit(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    // The tail after the last separator is added here, so "a," ends with an empty piece and an
    // empty text gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

// The arctangent covers only -90 to 90 degrees, so the signs of the move pick the quadrant. From
// (0, 0) to (-1, -1) the slope is 1, 45 + 180 + 360 makes 585, and the last step brings it to 225.
// A vertical move has an infinite slope and ends at 90 or 270.
float GameUtils::getAngle(const Vec2& from, const Vec2& to)
{
    // Single-precision arctangent, converted with the double factor 180 / 3.1415926.
    const float slope = (to.y - from.y) / (to.x - from.x);
    float angle = static_cast<float>(static_cast<double>(std::atan(slope)) * 57.295780490442965);
    if (to.x < from.x) {
        angle += 180.0f;
    }
    // The negation takes in level moves too: along +x, 0 becomes 360; along -x, 180 becomes 540
    // and then 180 again.
    if (!(to.y > from.y)) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    return angle;
}

int GameUtils::getPixesPosDir(const Vec2& from, const Vec2& to)
{
    // With y up, the sector around 45 degrees is up-right, 1; with y down, as in kCellSectors
    // below, the same sector is down-right, 3.
    static const int kPixelSectors[8] = {2, 1, 0, 7, 6, 5, 4, 3};
    return directionBySector(getAngle(from, to), kPixelSectors, 4);
}

int GameUtils::getLogicPosDir(const Vec2& from, const Vec2& to)
{
    static const int kCellSectors[8] = {2, 3, 4, 5, 6, 7, 0, 1};
    return directionBySector(getAngle(from, to), kCellSectors, 0);
}

Color3B GameUtils::getColor3(int value)
{
    const auto bits = static_cast<unsigned>(value);
    Color3B c(0, 0, static_cast<uint8_t>(bits & 0xFF));
    // 999999 gives (0, 0, 63), while 1000000, which is 0x0F4240, gives (15, 66, 64). Negative
    // values stay on the blue-only side.
    if (value > 999999) {
        c.r = static_cast<uint8_t>((bits >> 16) & 0xFF);
        c.g = static_cast<uint8_t>((bits >> 8) & 0xFF);
    }
    return c;
}

Color4B GameUtils::getColor4(int value)
{
    const auto bits = static_cast<unsigned>(value);
    return Color4B(static_cast<uint8_t>((bits >> 16) & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                   static_cast<uint8_t>(bits & 0xFF), 0);
}

Color3B GameUtils::getColorByHex(const std::string& text)
{
    // The prefix is enough at any length: "0x12" gives (18, 0, 0). "#FF8000" has seven characters
    // and no prefix, so it gives white.
    if (text.compare(0, 2, "0x") != 0 && text.size() <= 7) {
        return Color3B(255, 255, 255);
    }
    return Color3B(static_cast<uint8_t>(hexByte(text, 2)), static_cast<uint8_t>(hexByte(text, 4)),
                   static_cast<uint8_t>(hexByte(text, 6)));
}

void GameUtils::showWebWin(Node* host, const std::string& url)
{
    if (!host) {
        return;
    }
    // A child of that name but of another type makes the cast null, and a new view is added beside
    // it.
    auto* view = dynamic_cast<experimental::ui::WebView*>(host->getChildByName("webview"));
    if (!view) {
        view = experimental::ui::WebView::create();
        host->addChild(view);
    }
    // Size and position are set on every call, so a reused view follows a host that was resized in
    // between.
    const Size size = host->getContentSize();
    view->setScalesPageToFit(true);
    view->setContentSize(size);
    view->setName("webview");
    view->setPosition(Vec2(size.width / 2, size.height / 2));
    view->loadURL(url);
}

Sprite* GameUtils::createSpriteFromBase64(const std::string& base64)
{
    return utils::createSpriteFromBase64(base64.c_str());
}

void GameUtils::initLocalStorage(const std::string& path)
{
    localStorageInit(path);
}

void GameUtils::freeLocalStorage()
{
    localStorageFree();
}

void GameUtils::setLocalStorageItem(const std::string& key, const std::string& value)
{
    localStorageSetItem(key, value);
}

// A stored empty string and an absent key look the same to the caller.
std::string GameUtils::getLocalStorageItem(const std::string& key)
{
    std::string value;
    if (!localStorageGetItem(key, value)) {
        return "";
    }
    return value;
}

void GameUtils::removeLocalStorageItem(const std::string& key)
{
    localStorageRemoveItem(key);
}

void GameUtils::clearLocalStorage()
{
    localStorageClear();
}

void GameUtils::vexorLogin(const std::string& userId)
{
    if (CrashReporter* reporter = CrashReporter::get()) {
        reporter->setUserId(userId);
    }
}

// Follows the system clock, so differences between two calls can jump when that clock is set.
double GameUtils::getTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

void GameUtils::CopyToClipboard(const std::string&) {}

void GameUtils::setDefaultFont(const std::string&) {}

void GameUtils::setWinCanClosed(int) {}

} // namespace e2d
