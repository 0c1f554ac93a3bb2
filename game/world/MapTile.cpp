/*
 * Turns a view corner in pixels into a range of tile cells and brings each missing cell on screen
 * in stages. A redraw removes the sprites outside the range, then asks for the state of each
 * missing cell's file: a present file leads to a cached texture or an asynchronous load, another
 * state to a download request. Both completions call render again with the last corner, which
 * takes the tile to its next stage. _tileState and _shown describe the same cells, indexed column
 * + row * _columns, and must change together. _loading and _downloading hold the names under way,
 * so that a redraw does not ask twice.
 */
#include "world/MapTile.h"

#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "platform/SafeName.h"
#include "renderer/Texture2D.h"
#include "world/CacheMgr.h"
#include "world/LoadEvent.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace e2d {

namespace {

MapTile::Clock s_mapTileClock;

double mapTileNowMs()
{
    if (s_mapTileClock)
        return s_mapTileClock();
    // Steady: a wall clock set back would hold every retry pause that long,
    // and one set forward would end a redraw's budget before its first tile.
    using Ms = std::chrono::duration<double, std::milli>;
    return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The clock is shared by all MapTile objects, and the times kept in _retries are read against it,
// so a swap during a pause compares times with unrelated starting points.
void MapTile::setClock(Clock clock)
{
    s_mapTileClock = std::move(clock);
}

// Tile sizes of zero or less become 1, which keeps the divisions here and in render defined.
MapTile::MapTile(MapBackgroundLayer* map, int tileWidth, int tileHeight)
    : _map(map), _tileWidth(static_cast<uint32_t>(tileWidth > 0 ? tileWidth : 1)),
      _tileHeight(static_cast<uint32_t>(tileHeight > 0 ? tileHeight : 1)), _self(std::make_shared<MapTile*>(this))
{
    // Rounded up so that a partly filled last tile counts: 1000 pixels of map with 256-pixel tiles
    // give 4 columns.
    _columns = static_cast<uint32_t>(std::ceil(static_cast<float>(map->getPixesWidth()) / _tileWidth));
    _rows = static_cast<uint32_t>(std::ceil(static_cast<float>(map->getPixesHeight()) / _tileHeight));
    const float winW = map->getWindowWidth() > 0 ? map->getWindowWidth() : 0;
    const float winH = map->getWindowHeight() > 0 ? map->getWindowHeight() : 0;
    // A 960-pixel window over 256-pixel tiles gives 4. render runs to first + 4 inclusive, five
    // columns, because a view starting at pixel 255 ends at pixel 1214, in column 4.
    _visibleColumns = static_cast<uint32_t>(std::floor(winW / _tileWidth)) + 1;
    _visibleRows = static_cast<uint32_t>(std::floor(winH / _tileHeight)) + 1;
    // 4 by 3 visible tiles ask for 36 textures and get 15. The limit is at least 3, since both
    // counts are at least 1.
    const uint64_t wanted = 3ull * _visibleColumns * _visibleRows;
    _cacheLimit = wanted < kMaxCachedTextures ? static_cast<int>(wanted) : kMaxCachedTextures;
    _tileState.assign(size_t(_columns) * _rows, 0);
}

// Gives back the reference rememberTexture took on each recent texture and withdraws the pending
// loads and downloads. The sprites are not removed from the layer here; only the pointers to them
// are dropped.
MapTile::~MapTile()
{
    *_self = nullptr;
    if (!_recent.empty() || !_loading.empty()) {
        CacheMgr* cache = CacheMgr::getInstance();
        for (const std::string& name : _recent)
            if (Texture2D* texture = cache->getTextureForKey(name))
                texture->release();
        for (const std::string& name : _loading)
            cache->unbindImageAsync(name);
    }
    _recent.clear();
    _loading.clear();
    _shown.clear();
    MapDownloads* downloads = MapDownloads::get();
    for (const std::string& name : _downloading)
        downloads->remDownFile(name, true);
    _downloading.clear();
    _tileState.clear();
}

// Affects names built from now on; tiles already shown keep their sprites until they leave the
// view.
void MapTile::setResName(const std::string& name)
{
    // A name that would leave the map folder names no tiles at all.
    _resName = isSafeRelativeName(name) ? name : std::string();
    _alternativeExtension = (name == "m10101");
}

std::string MapTile::tileFileName(uint32_t row, uint32_t column) const
{
    if (_resName.empty())
        return std::string();
    // render passes numbers counted from 1, so cell (0, 0) is r1_c1. Two 32-bit numbers at their
    // longest make 28 characters, which fit the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/r%u_c%u.%s", row, column, _alternativeExtension ? "biu" : "jpg");
    return "map/" + _resName + buffer;
}

bool MapTile::isShown(uint32_t column, uint32_t row) const
{
    // Without this check a column past the right edge would read a cell of the next row.
    if (column >= _columns || row >= _rows)
        return false;
    return _tileState[size_t(column) + size_t(row) * _columns] != 0;
}

void MapTile::eraseLoading(const std::string& name)
{
    _loading.erase(name);
}

void MapTile::eraseDownloading(const std::string& name)
{
    _downloading.erase(name);
}

// Takes one reference per name, given back when the name is pushed out or by the destructor. A
// name already held keeps its place in the queue; a second retain would have no matching release.
void MapTile::rememberTexture(const std::string& name)
{
    for (const std::string& held : _recent)
        if (held == name)
            return;
    CacheMgr* cache = CacheMgr::getInstance();
    while (!_recent.empty() && static_cast<int>(_recent.size()) >= _cacheLimit) {
        if (Texture2D* old = cache->getTextureForKey(_recent.front()))
            old->release();
        _recent.pop_front();
    }
    if (Texture2D* texture = cache->getTextureForKey(name)) {
        texture->retain();
        _recent.push_back(name);
    }
}

void MapTile::showTile(uint32_t index, uint32_t column, uint32_t row, const std::string& name)
{
    Texture2D* texture = CacheMgr::getInstance()->getTextureForKey(name);
    rememberTexture(name);
    Sprite* sprite = Sprite::createWithTexture(texture);
    Layer* layer = _map->getLayer();
    if (!sprite || !layer)
        return;
    // The anchor is the tile's top-left corner, and y is turned over because rows count down from
    // the map's top: in a map 1000 pixels high with 256-pixel tiles, row 3 goes to y 232. Since
    // row is below _rows, the subtraction cannot wrap.
    sprite->setAnchorPoint(Vec2(0, 1));
    const uint32_t px = _tileWidth * column;
    const uint32_t py = static_cast<uint32_t>(_map->getPixesHeight()) - _tileHeight * row;
    sprite->setPosition(static_cast<float>(px), static_cast<float>(py));
    layer->addChild(sprite);
    _shown[index] = sprite;
    _tileState[index] = 1;
}

bool MapTile::render(uint32_t x, uint32_t y)
{
    _lastX = x;
    _lastY = y;
    const uint32_t m = x / _tileWidth;
    const uint32_t o = y / _tileHeight;
    // 64-bit ends: a view near the largest coordinate must not wrap around.
    const uint64_t lastColumn = uint64_t(m) + _visibleColumns;
    const uint64_t lastRow = uint64_t(o) + _visibleRows;
    // The divisions by _columns need no check: without columns no tile is ever shown, and the loop
    // does not run.
    for (auto it = _shown.begin(); it != _shown.end();) {
        const uint32_t column = it->first % _columns;
        const uint32_t row = it->first / _columns;
        if (column < m || column > lastColumn || row < o || row > lastRow) {
            _tileState[it->first] = 0;
            it->second->removeFromParentAndCleanup(true);
            it = _shown.erase(it);
        } else {
            ++it;
        }
    }
    const double start = mapTileNowMs();
    // Set for downloads only. A load under way does not make the view incomplete, as its
    // completion redraws by itself.
    bool waiting = false;
    CacheMgr* cache = CacheMgr::getInstance();
    MapDownloads* downloads = MapDownloads::get();
    for (uint64_t i = m; i <= lastColumn; ++i) {
        for (uint64_t j = o; j <= lastRow; ++j) {
            // Checked before each cell, so the work on one tile can overrun the budget. The next
            // redraw starts at the first cell again but skips shown tiles quickly, so the view
            // fills up over several redraws.
            if (mapTileNowMs() - start > kBudgetMs)
                return false;
            if (i >= _columns || j >= _rows)
                continue;
            const uint32_t column = static_cast<uint32_t>(i);
            const uint32_t row = static_cast<uint32_t>(j);
            const uint32_t index = column + row * _columns;
            if (_tileState[index])
                continue;
            const std::string name = tileFileName(row + 1, column + 1);
            if (name.empty())
                continue;
            std::weak_ptr<MapTile*> weak = _self;
            const int state = downloads->getDownLoaderState(name);
            if (state == MapDownloads::kPresent) {
                _retries.erase(name);
                if (cache->getTextureForKey(name)) {
                    showTile(index, column, row, name);
                } else if (!_loading.count(name)) {
                    LoadEvent* event = cache->addImageAsync(
                        name,
                        [weak, name](Texture2D* texture) {
                            auto owner = weak.lock();
                            if (!owner || !*owner)
                                return;
                            MapTile* self = *owner;
                            // The redraw comes before the name is erased: after a failed load the
                            // file still counts as present, and with the name gone from _loading
                            // this redraw would start the same load again.
                            self->render(self->_lastX, self->_lastY);
                            self->eraseLoading(name);
                            if (!texture)
                                MapDownloads::get()->setDownLoadState(name, 0);
                        },
                        false);
                    if (event) {
                        event->setArmed(true);
                        _loading.insert(name);
                    }
                }
            } else if (requestDownload(name, state, start)) {
                waiting = true;
            }
        }
    }
    return !waiting;
}

bool MapTile::requestDownload(const std::string& name, int state, double now)
{
    if (_downloading.count(name)) {
        if (state >= MapDownloads::kQueued)
            return true;
        // The download failed: the queue dropped our listener without a
        // call. Ask again once the pause has passed.
        _downloading.erase(name);
        // The name has just left _downloading, so each failed request counts once. The pauses are
        // 1, 2, 4, 8 and 16 seconds, then 30, since the sixth would be 32; the capped exponent
        // keeps the power small however many failures add up.
        Retry& retry = _retries[name];
        ++retry.failures;
        const double pause = kRetryFirstPauseMs * std::pow(2.0, std::min(retry.failures - 1, 16));
        retry.notBeforeMs = now + std::min(pause, kRetryMaxPauseMs);
    }
    auto retry = _retries.find(name);
    if (retry != _retries.end() && now < retry->second.notBeforeMs)
        return true;
    std::weak_ptr<MapTile*> weak = _self;
    MapDownloadListener* listener =
        MapDownloads::get()->requestAddWithCallBack(name, false, [weak, name](const std::string&) {
            auto owner = weak.lock();
            if (!owner || !*owner)
                return;
            MapTile* self = *owner;
            self->render(self->_lastX, self->_lastY);
            self->eraseDownloading(name);
        });
    if (!listener)
        return false; // refused: the next redraw that reaches the tile tries again
    listener->setArmed(true);
    _downloading.insert(name);
    return true;
}

int MapTile::getFailedDownloads(const std::string& name) const
{
    auto it = _retries.find(name);
    return it == _retries.end() ? 0 : it->second.failures;
}

} // namespace e2d
