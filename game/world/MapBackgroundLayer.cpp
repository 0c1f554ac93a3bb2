/*
 * Parses a map file into a grid of cells, answers walkability and coordinate queries from it, and
 * puts the map's decorations into an engine layer. InitMap has to succeed before the first attach,
 * which hands the parsed tile size to the tile streamer and starts the mini map. A second attach
 * call draws the decorations queued until then. Cell queries combine the file's grid with the
 * dynamic flags, the switches and the area overrides. detach gives up the engine layer and the
 * queues but leaves the grid readable.
 */
#include "world/MapBackgroundLayer.h"

#include "2d/actions/RepeatForever.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/layers/Layer.h"
#include "2d/motion/FadeTo.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "connection/MyByteArray.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/VertexTypes.h"
#include "world/MapAnimations.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"
#include "world/MapTile.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace e2d {

namespace {

unsigned s_mapGridWidth = 256;
unsigned s_mapGridHeight = 256;

constexpr int kMapEffectKind = 5;

std::string mapFormat(const char* fmt, const std::string& a)
{
    // The format must contain %s, since replace throws when find comes back with npos. The name
    // goes in as plain text, so a percent sign inside it is not interpreted.
    return std::string(fmt).replace(std::string(fmt).find("%s"), 2, a);
}

void mapAnimate(Sprite* sprite, int effectId, int loops, std::function<void()> done)
{
    // With no manager installed, done is destroyed without being run, so nothing may depend on it
    // being called.
    if (MapAnimations* animations = MapAnimations::get())
        animations->doAnimateAsync(sprite, kMapEffectKind, effectId, 0, loops, true, true, false, std::move(done));
}

} // namespace

MapBackgroundLayer::MapBackgroundLayer() : _switches(kSwitchCount, 0) {}

MapBackgroundLayer::~MapBackgroundLayer()
{
    // Gives back the layer reference and disarms the mini-map listener, whose callback holds a
    // bare pointer to this object.
    detach();
    _grid.clear();
    _dynamicFlags.clear();
    _areaPk.clear();
    _areaBlockState.clear();
}

void MapBackgroundLayer::setGridSize(unsigned width, unsigned height)
{
    s_mapGridWidth = width;
    s_mapGridHeight = height;
}

void MapBackgroundLayer::setWindowSize(float width, float height)
{
    _winWidth = width;
    _winHeight = height;
    // From here on takeDirectorSizes returns at once, so a later InitMap keeps these values.
    _windowSizeOverridden = true;
}

void MapBackgroundLayer::takeDirectorSizes()
{
    if (_windowSizeOverridden || !Director::hasInstance())
        return;
    Director* director = Director::getInstance();
    _winWidth = director->getWinSize().width;
    _winHeight = director->getWinSize().height;
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    _visibleWidth = visible.width;
    _visibleHeight = visible.height;
    _visibleX = origin.x;
    _visibleY = origin.y;
}

bool MapBackgroundLayer::InitMap(const std::string& mapId, const std::string& mapName, const std::string& resName)
{
    _mapId = mapId;
    _mapName = mapName;
    _resName = resName;
    takeDirectorSizes();
    // Both names come from the server and become parts of file names.
    if (!isSafeRelativeName(_resName) || !isSafeRelativeName(_mapId)) {
        log("MapBackgroundLayer: map %s refused: its names would leave the map folders", _mapId.c_str());
        return false;
    }
    const std::string file = mapFormat("map/%s.mapo", _resName);
    const Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        log("MapBackgroundLayer: map file %s refused: missing or empty", file.c_str());
        return false;
    }
    return loadMapBytes(data.getBytes(), static_cast<size_t>(data.getSize()), file);
}

// Parses into locals and assigns the members only at the end, so a refused file leaves the former
// header and grid untouched.
bool MapBackgroundLayer::loadMapBytes(const uint8_t* data, size_t size, const std::string& sourceName)
{
    std::unique_ptr<MyByteArray> in(MyByteArray::create(data, size));
    if (!in) {
        log("MapBackgroundLayer: map file %s refused: empty or too large", sourceName.c_str());
        return false;
    }
    const int version = in->readShort();
    // Version 6 carries one extra int before the sizes. Its value is dropped, but it must be
    // consumed or each later field would be read four bytes too early.
    if (version == 6)
        in->readInt();
    const int pixesWidth = in->readUShort();
    const int pixesHeight = in->readUShort();
    const int tileWidth = in->readUShort();
    const int tileHeight = in->readUShort();
    const int logicWidth = in->readUShort();
    const int logicHeight = in->readUShort();
    const int reserved = in->readMyBytes();
    // Multiplied as size_t because two 16-bit sides can exceed an int. Both limits matter: 4096 x
    // 4096 passes the side check but gives 16777216 cells, over the limit of 4194304, while 4096 x
    // 1024 just fits.
    const size_t cells = size_t(logicWidth) * size_t(logicHeight);
    if (cells == 0 || logicWidth > kMaxLogicSide || logicHeight > kMaxLogicSide || cells > kMaxCells) {
        log("MapBackgroundLayer: map file %s refused: grid %dx%d out of range", sourceName.c_str(), logicWidth,
            logicHeight);
        return false;
    }
    if (tileWidth == 0 || tileHeight == 0) {
        log("MapBackgroundLayer: map file %s refused: tile size %dx%d", sourceName.c_str(), tileWidth, tileHeight);
        return false;
    }
    // Cells that no run reaches stay 0, which reads as walkable, not see-through and in no area.
    std::vector<uint16_t> grid(cells, 0);
    // The length counts values, two per run, hence the step of 2 below: a length of 6 means three
    // runs. A negative length skips the loop, and the 64-bit counter cannot overflow near the
    // largest int.
    const int32_t runListLength = in->readInt();
    size_t next = 0;
    // Past the end every run reads as (0, 0) and writes nothing, so stopping
    // there gives the same grid without walking a forged count.
    for (int64_t counter = 0; counter < runListLength && in->getBytesAvailable() > 0; counter += 2) {
        const uint16_t value = in->readUShort();
        const uint8_t count = in->readUByte();
        // next never exceeds cells, so the subtraction cannot wrap. With 10 cells and next at 8, a
        // run of 2 fills the grid exactly and a run of 3 refuses the file.
        if (count > cells - next) {
            log("MapBackgroundLayer: map file %s refused: runs cover more than %zu cells", sourceName.c_str(), cells);
            return false;
        }
        for (int i = 0; i < count; ++i)
            grid[next++] = value;
    }
    std::map<int, bool> areaPk;
    const int areaCount = in->readUShort();
    for (int i = 0; i < areaCount && in->getBytesAvailable() > 0; ++i) {
        const int areaId = in->readUByte();
        // Only the byte 1 counts as true, and a repeated area id overwrites the earlier entry.
        areaPk[areaId] = in->readUByte() == 1;
    }

    _version = version;
    _pixesWidth = pixesWidth;
    _pixesHeight = pixesHeight;
    _tileWidth = tileWidth;
    _tileHeight = tileHeight;
    _logicWidth = logicWidth;
    _logicHeight = logicHeight;
    _reserved = reserved;
    _grid = std::move(grid);
    // Kept the same length as the grid, so one cellIndex is valid for both vectors.
    _dynamicFlags.assign(cells, 0);
    _areaPk = std::move(areaPk);
    return true;
}

// Switches to another map id that shares the loaded resource: grid, header and tiles stay, while
// flags, area overrides, switches and exits of the old id are dropped. A refused id changes
// nothing.
void MapBackgroundLayer::changeMapAndResNotChange(const std::string& mapId, const std::string& mapName)
{
    if (!isSafeRelativeName(mapId)) {
        log("MapBackgroundLayer: change to map %s refused: the name would leave the map folders", mapId.c_str());
        return;
    }
    _redraw = true;
    _mapId = mapId;
    _mapName = mapName;
    std::fill(_dynamicFlags.begin(), _dynamicFlags.end(), 0);
    _areaBlockState.clear();
    _areaStateChecking = false;
    std::fill(_switches.begin(), _switches.end(), 0);
    for (Sprite* sprite : _exitSprites)
        sprite->removeFromParentAndCleanup(true);
    // The list holds plain pointers that the layer's child list keeps alive, so it has to be
    // emptied whenever those children are removed.
    _exitSprites.clear();
    if (_tiles)
        _tiles->setResName(_resName);
}

// Disarms before releasing, because the queue may still hold its own reference to the listener and
// would otherwise run the callback on this object later.
void MapBackgroundLayer::clearMiniMapListener()
{
    if (_miniMapListener) {
        _miniMapListener->setArmed(false);
        _miniMapListener->release();
        _miniMapListener = nullptr;
    }
}

// Works in two steps, told apart by _attached. The first call binds the layer and creates the
// tiles; the next one draws what was queued, into the layer bound first, whichever non-null layer
// is passed. Further calls do nothing.
void MapBackgroundLayer::attach(Layer* layer)
{
    if (!layer) {
        return;
    }
    if (!_attached) {
        if (!_layer && layer) {
            _layer = layer;
            _layer->retain();
        }
        clearMiniMapListener();
        // Needs _layer to be set already: when the picture is present, the sprite is created
        // within this call, and createMiniMapSprite gives up without a layer.
        setupMiniMap();
        _tiles = std::make_unique<MapTile>(this, _tileWidth, _tileHeight);
        _tiles->setResName(_resName);
        _attached = true;
        return;
    }
    if (_materialised)
        return;
    for (const SafeArea& area : _safeAreas)
        initSafeAreaEffect(area.x, area.y, area.halfWidth, area.halfHeight, area.effectId);
    // The flag goes up after the safe areas: initSafeAreaEffect draws only
    // while the layer is not yet materialised.
    _materialised = true;
    for (const ExitInfo& info : _pendingExits)
        createExit(info);
    for (const PendingEffect& effect : _pendingEffects)
        createEffect(effect.x, effect.y, effect.effectId, effect.blend, effect.loopCount);
    _safeAreas.clear();
    _pendingExits.clear();
    _pendingEffects.clear();
}

// Can be called repeatedly: a second call finds no layer and no listener to release, so the
// destructor can run it after an explicit detach.
void MapBackgroundLayer::detach()
{
    if (_layer) {
        _layer->removeAllChildrenWithCleanup(true);
        _layer->release();
        _layer = nullptr;
    }
    clearMiniMapListener();
    _pendingEffects.clear();
    _pendingExits.clear();
    _safeAreas.clear();
    // Removing the children above may have freed these sprites, so the pointers must not outlive
    // that step.
    _exitSprites.clear();
    _materialised = false;
    // Kept allocated (unlike the original layer's array) so that a stray
    // query after detaching reads zeros instead of freed memory.
    std::fill(_switches.begin(), _switches.end(), 0);
    _tiles.reset();
}

bool MapBackgroundLayer::render(int x, int y)
{
    if (!_attached)
        return false;
    bool complete = false;
    if (_tiles)
        complete = _tiles->render(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    // Turns the top-down y into the bottom-up y of the window's lower edge. With a map 3400 high,
    // y 1000 and a window 600 high, the result is 3400 - 1000 - 600 = 1800.
    _screenPoint = Vec2(static_cast<float>(x), static_cast<float>(_pixesHeight - y) - _winHeight);
    // Stays set until a pass shows all visible tiles, so a caller polling needsRedraw keeps
    // rendering while tiles are still arriving.
    _redraw = !complete;
    return complete;
}

void MapBackgroundLayer::setupMiniMap()
{
    if (!isSafeRelativeName(_mapId)) {
        log("MapBackgroundLayer: no mini map for map %s: the name would leave its folder", _mapId.c_str());
        return;
    }
    const std::string file = mapFormat("mapsmall/%s.jpg", _mapId);
    MapDownloads* downloads = MapDownloads::get();
    // Any state below kPresent takes the request path, including a file already queued. If the
    // request is refused, the map simply has no mini map.
    if (downloads->getDownLoaderState(file) < MapDownloads::kPresent) {
        MapDownloadListener* listener = downloads->requestAddWithCallBack(
            file, false, [this](const std::string& name) { createMiniMapSprite(name); });
        if (listener) {
            listener->retain();
            listener->setArmed(true);
            _miniMapListener = listener;
        }
        return;
    }
    createMiniMapSprite(file);
}

// Runs either directly from setupMiniMap or later from a finished download.
void MapBackgroundLayer::createMiniMapSprite(const std::string& file)
{
    if (!_layer)
        return;
    Sprite* sprite = Sprite::create();
    if (!sprite->initWithFile(file))
        return;
    sprite->setAnchorPoint(Vec2(0, 0));
    const Size size = sprite->getContentSize();
    // Stretches the picture over the whole map: one 500 pixels wide on a map of 5000 gets a
    // horizontal scale of 10. The check keeps an empty picture from dividing by zero.
    if (size.width > 0 && size.height > 0)
        sprite->setScale(_pixesWidth / size.width, _pixesHeight / size.height);
    _layer->addChild(sprite, 0);
}

void MapBackgroundLayer::addSafeArea(int x, int y, int halfWidth, int halfHeight, int effectId)
{
    // Has to come before the second attach call, the one place that draws this queue.
    _safeAreas.push_back({x, y, halfWidth, halfHeight, effectId});
}

void MapBackgroundLayer::initSafeAreaEffect(int x, int y, int w, int h, int effectId)
{
    if (!_attached || _materialised || !_layer)
        return;
    // Corners of a diamond around the cell's top-left corner, with y still counted from the top.
    // Cell (10, 10) with halves 2 and 1 gives X 500, Y 340, DX 100, DY 34, so the corners are
    // (400, 340), (500, 306), (600, 340) and (500, 374).
    const int X = 50 * x, Y = 34 * y, DX = 50 * w, DY = 34 * h;
    drawEffectLine(X - DX, Y, X, Y - DY, effectId);
    drawEffectLine(X, Y - DY, X + DX, Y, effectId);
    drawEffectLine(X + DX, Y, X, Y + DY, effectId);
    drawEffectLine(X, Y + DY, X - DX, Y, effectId);
}

// Places five sprites at steps of a fifth from a, stopping short of b, because the next side
// starts there and the corner would be doubled. The step is an integer: from (400, 340) to (500,
// 306) it is 20 and -6, so the last sprite stands at (480, 316) before y is flipped.
void MapBackgroundLayer::drawEffectLine(int ax, int ay, int bx, int by, int effectId)
{
    for (int k = 0; k < 5; ++k) {
        Sprite* sprite = Sprite::create();
        sprite->setPosition(static_cast<float>(ax + k * ((bx - ax) / 5)),
                            static_cast<float>(_pixesHeight - (ay + k * ((by - ay) / 5))));
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        _layer->addChild(sprite, 100);
        mapAnimate(sprite, effectId, 0, nullptr);
    }
}

void MapBackgroundLayer::addMapExits(const std::string& mapId, const std::string& exitName,
                                     const std::string& titleImage, int x, int y, int effectId, bool blend)
{
    // Exits of another map are dropped, not queued, so the map id must be current before they are
    // added.
    if (mapId != _mapId)
        return;
    ExitInfo info{mapId, exitName, titleImage, x, y, effectId, blend};
    if (_attached && _layer)
        createExit(info);
    else
        _pendingExits.push_back(std::move(info));
}

void MapBackgroundLayer::createExit(const ExitInfo& info)
{
    if (!_layer)
        return;
    Sprite* exit = Sprite::create();
    // Adding 25 and 17 moves from the cell's corner to its centre. On a map 3400 high, cell (10,
    // 10) gives px 525 and py 3400 - 340 - 17 = 3043.
    const float px = static_cast<float>(50 * info.x + 25);
    const float py = static_cast<float>(_pixesHeight - 34 * info.y - 17);
    exit->setPosition(px, py);
    exit->setLocalZOrder(static_cast<int>(py));
    _layer->addChild(exit);
    // A bad title name costs only the title; the exit itself is still shown.
    if (!info.titleImage.empty() && !isSafeRelativeName(info.titleImage)) {
        log("MapBackgroundLayer: exit title '%s' refused: the name would leave its folder", info.titleImage.c_str());
    } else if (!info.titleImage.empty()) {
        if (Sprite* title = Sprite::create(mapFormat("title/%s.png", info.titleImage))) {
            // 100 pixels above the exit's centre: +83 here against -17 there.
            const float ty = static_cast<float>(_pixesHeight - 34 * info.y + 83);
            title->setPosition(px, ty);
            title->setLocalZOrder(static_cast<int>(ty));
            _layer->addChild(title);
        }
    }
    if (info.blend)
        exit->setBlendFunc(BlendFunc::ADDITIVE);
    mapAnimate(exit, info.effectId, 0, nullptr);
    _exitSprites.push_back(exit);
}

void MapBackgroundLayer::addMapEffect(int x, int y, int effectId, bool blend, int loopCount)
{
    if (_attached && _layer)
        createEffect(x, y, effectId, blend, loopCount);
    else
        _pendingEffects.push_back({x, y, effectId, loopCount, blend});
}

void MapBackgroundLayer::createEffect(int x, int y, int effectId, bool blend, int loopCount)
{
    if (!_layer)
        return;
    Sprite* sprite = Sprite::create();
    sprite->setPosition(static_cast<float>(50 * x + 25), static_cast<float>(_pixesHeight - (34 * y + 17)));
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setLocalZOrder(-10000);
    char name[64];
    // remMapEffect finds the sprite by this exact text, so both formats must stay identical.
    // Effect 7 at cell (3, 4) becomes mapeff_7_3_4; even three ints of full length fit into the
    // buffer.
    std::snprintf(name, sizeof name, "mapeff_%d_%d_%d", effectId, x, y);
    sprite->setName(name);
    sprite->setBlendFunc(blend ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_NON_PREMULTIPLIED);
    _layer->addChild(sprite, 100);
    std::function<void()> done;
    // A loop count of 0 runs endlessly and needs no completion. Any other count takes the sprite
    // off the map when the animation ends.
    if (loopCount != 0) {
        // The reference lives as long as the completion, so an animation
        // that never finishes (or no animation manager at all) leaks nothing.
        sprite->retain();
        // std::function needs a copyable callable. The shared pointer lets all copies share the
        // single reference taken above, released once when the last copy goes.
        std::shared_ptr<Sprite> held(sprite, [](Sprite* s) { s->release(); });
        done = [held] {
            // remMapEffect or detach may have removed the sprite before the animation ended.
            if (held->getParent())
                held->removeFromParentAndCleanup(true);
        };
    }
    mapAnimate(sprite, effectId, loopCount, std::move(done));
}

void MapBackgroundLayer::remMapEffect(int x, int y, int effectId)
{
    if (_attached && _layer) {
        char name[64];
        std::snprintf(name, sizeof name, "mapeff_%d_%d_%d", effectId, x, y);
        // Takes away one sprite per call, so an effect added twice at the same cell needs two
        // calls.
        if (auto* sprite = dynamic_cast<Sprite*>(_layer->getChildByName(name)))
            sprite->removeFromParentAndCleanup(true);
        return;
    }
    for (auto it = _pendingEffects.begin(); it != _pendingEffects.end(); ++it) {
        if (it->x == x && it->y == y && it->effectId == effectId) {
            _pendingEffects.erase(it);
            return;
        }
    }
}

void MapBackgroundLayer::setGhostBlock(int x, int y, int flags)
{
    if (_dynamicFlags.empty() || !inGrid(x, y))
        return;
    // Combines with what is already there: a player (1) and a monster (2) in one cell give 3.
    // Flags leave only through a reset of the whole vector.
    _dynamicFlags[cellIndex(x, y)] |= static_cast<uint8_t>(flags);
}

void MapBackgroundLayer::resetMapBlockBySprite()
{
    std::fill(_dynamicFlags.begin(), _dynamicFlags.end(), 0);
}

void MapBackgroundLayer::setAreaBlockState(int areaId, bool blocked)
{
    _areaBlockState[areaId] = blocked;
    // Turns on the area lookup in getLogicBlock; changing the map id turns it off again.
    _areaStateChecking = true;
}

uint16_t MapBackgroundLayer::getCellValue(int x, int y) const
{
    return (!_grid.empty() && inGrid(x, y)) ? _grid[cellIndex(x, y)] : 0;
}

uint8_t MapBackgroundLayer::getDynamicFlags(int x, int y) const
{
    return (!_dynamicFlags.empty() && inGrid(x, y)) ? _dynamicFlags[cellIndex(x, y)] : 0;
}

// The first rule that applies decides: outside the grid is blocked, then occupants whose switch is
// exactly 1, then an area override, then the file's own state. An override works both ways, so it
// can open a cell that the file blocks.
bool MapBackgroundLayer::getLogicBlock(int x, int y) const
{
    if (!inGrid(x, y))
        return true;
    const uint8_t flags = getDynamicFlags(x, y);
    if (_switches[0] == 1 && (flags & kFlagPlayer))
        return true;
    if (_switches[1] == 1 && (flags & kFlagMonster))
        return true;
    // Bit 0 of the value is the see-through flag, bits 1 to 7 hold the state and the high byte the
    // area. For 0x0310 that is area 3 and state 8.
    const unsigned v = getCellValue(x, y);
    const unsigned s = v >> 1;
    if (_areaStateChecking) {
        const int area = static_cast<int>(v >> 8);
        // Area 0 means the cell belongs to no area, so an override stored under 0 has no effect.
        if (area >= 1) {
            auto it = _areaBlockState.find(area);
            if (it != _areaBlockState.end())
                return it->second;
        }
    }
    // The mask drops the area bits and the lowest state bit, so states 0 to 5 are open and 6
    // upwards blocked: 5 becomes 4, while 6 and 7 both become 6.
    return (s & 0x7E) > 5;
}

int MapBackgroundLayer::getLogicState(int x, int y) const
{
    if (!inGrid(x, y))
        return 1;
    if (_grid.empty())
        return 0;
    // The area bits are still included: 0x0310 returns 392, not 8. Callers wanting the state alone
    // must mask it.
    return _grid[cellIndex(x, y)] >> 1;
}

bool MapBackgroundLayer::checkCellIsAlpha(int x, int y, bool withSprites) const
{
    if (!inGrid(x, y) || _grid.empty())
        return false;
    if (_grid[cellIndex(x, y)] & 1)
        return true;
    // Looks for flagged occupants in the two cells below, as y grows downwards. The bound keeps
    // both indices inside the grid: with 68 rows, y 65 checks rows 66 and 67, while y 66 and 67
    // skip the check.
    if (withSprites && y + 2 < _logicHeight)
        return _dynamicFlags[cellIndex(x, y + 1)] != 0 || _dynamicFlags[cellIndex(x, y + 2)] != 0;
    return false;
}

bool MapBackgroundLayer::getAreaPk(int areaId) const
{
    auto it = _areaPk.find(areaId);
    // An area missing from the file's table counts as true.
    return it == _areaPk.end() ? true : it->second;
}

bool MapBackgroundLayer::posIsInMap(int x, int y) const
{
    return inGrid(x, y);
}

Vec2 MapBackgroundLayer::logicPos2PixesPos(int x, int y) const
{
    // Unsigned arithmetic wraps where int would overflow. Cell (10, 10) on a map 3400 high gives
    // (500, 3060), the cell's top-left corner. A row past the bottom edge wraps to a huge positive
    // y, so callers should check posIsInMap first.
    const uint32_t px = 50u * static_cast<uint32_t>(x);
    const uint32_t py = static_cast<uint32_t>(_pixesHeight) - 34u * static_cast<uint32_t>(y);
    return Vec2(static_cast<float>(px), static_cast<float>(py));
}

Vec2 MapBackgroundLayer::pixesPos2LogicPos(float px, float py) const
{
    // Truncated in float: a forged coordinate must not overflow an int cast.
    return Vec2(std::trunc(px / 50.0f), std::trunc((static_cast<float>(_pixesHeight) - py) / 34.0f));
}

Sprite* MapBackgroundLayer::addImage2Map(int z)
{
    if (!_layer)
        return nullptr;
    Sprite* sprite = Sprite::create();
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The layer owns the sprite from here on, so the returned pointer is valid only while it stays
    // a child or the caller retains it.
    _layer->addChild(sprite);
    sprite->setLocalZOrder(z);
    return sprite;
}

void MapBackgroundLayer::runFadeAction(Node* node)
{
    if (!node)
        return;
    // Keeps repeated calls from stacking fades on one node. It also ends any other action the node
    // is running. The new cycle takes two seconds, up to 255 and down to 100.
    node->stopAllActions();
    node->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 255), FadeTo::create(1.0f, 100), nullptr)));
}

void MapBackgroundLayer::setSwitch(int index, int value)
{
    if (index >= 0 && index < kSwitchCount)
        _switches[static_cast<size_t>(index)] = value;
}

int MapBackgroundLayer::getSwitch(int index) const
{
    return (index >= 0 && index < kSwitchCount) ? _switches[static_cast<size_t>(index)] : 0;
}

} // namespace e2d
