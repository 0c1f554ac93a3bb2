#include "world/MapTile.h"

#include "2d/layers/Layer.h"
#include "2d/sprites/Sprite.h"
#include "renderer/Texture2D.h"
#include "world/CacheMgr.h"
#include "world/LoadEvent.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"

#include <cmath>
#include <cstdio>
#include <sys/time.h>

namespace {

MapTile::Clock gMapTileClock;

double mapTileNowMs()
{
    if (gMapTileClock)
        return gMapTileClock();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
}

} // namespace

void MapTile::setClock(Clock clock)
{
    gMapTileClock = std::move(clock);
}

MapTile::MapTile(MapBackgroundLayer* map, int tileWidth, int tileHeight)
    : map_(map), tileWidth_(static_cast<uint32_t>(tileWidth > 0 ? tileWidth : 1)),
      tileHeight_(static_cast<uint32_t>(tileHeight > 0 ? tileHeight : 1)), self_(std::make_shared<MapTile*>(this))
{
    columns_ = static_cast<uint32_t>(std::ceil(static_cast<float>(map->getPixesWidth()) / tileWidth_));
    rows_ = static_cast<uint32_t>(std::ceil(static_cast<float>(map->getPixesHeight()) / tileHeight_));
    const float winW = map->getWindowWidth() > 0 ? map->getWindowWidth() : 0;
    const float winH = map->getWindowHeight() > 0 ? map->getWindowHeight() : 0;
    visibleColumns_ = static_cast<uint32_t>(std::floor(winW / tileWidth_)) + 1;
    visibleRows_ = static_cast<uint32_t>(std::floor(winH / tileHeight_)) + 1;
    const uint64_t wanted = 3ull * visibleColumns_ * visibleRows_;
    cacheLimit_ = wanted < kMaxCachedTextures ? static_cast<int>(wanted) : kMaxCachedTextures;
    tileState_.assign(size_t(columns_) * rows_, 0);
}

MapTile::~MapTile()
{
    *self_ = nullptr;
    if (!recent_.empty() || !loading_.empty()) {
        CacheMgr* cache = CacheMgr::getInstance();
        for (const std::string& name : recent_)
            if (e2d::Texture2D* texture = cache->getTextureForKey(name))
                texture->release();
        for (const std::string& name : loading_)
            cache->unbindImageAsync(name);
    }
    recent_.clear();
    loading_.clear();
    shown_.clear();
    MapDownloads* downloads = MapDownloads::get();
    for (const std::string& name : downloading_)
        downloads->remDownFile(name, true);
    downloading_.clear();
    tileState_.clear();
}

void MapTile::setResName(const std::string& name)
{
    resName_ = name;
    alternativeExtension_ = (name == "m10101");
}

std::string MapTile::tileFileName(uint32_t row, uint32_t column) const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/r%u_c%u.%s", row, column, alternativeExtension_ ? "biu" : "jpg");
    return "map/" + resName_ + buffer;
}

bool MapTile::isShown(uint32_t column, uint32_t row) const
{
    if (column >= columns_ || row >= rows_)
        return false;
    return tileState_[size_t(column) + size_t(row) * columns_] != 0;
}

void MapTile::eraseLoading(const std::string& name)
{
    loading_.erase(name);
}

void MapTile::eraseDownloading(const std::string& name)
{
    downloading_.erase(name);
}

void MapTile::rememberTexture(const std::string& name)
{
    for (const std::string& held : recent_)
        if (held == name)
            return;
    CacheMgr* cache = CacheMgr::getInstance();
    while (!recent_.empty() && static_cast<int>(recent_.size()) >= cacheLimit_) {
        if (e2d::Texture2D* old = cache->getTextureForKey(recent_.front()))
            old->release();
        recent_.pop_front();
    }
    if (e2d::Texture2D* texture = cache->getTextureForKey(name)) {
        texture->retain();
        recent_.push_back(name);
    }
}

void MapTile::showTile(uint32_t index, uint32_t column, uint32_t row, const std::string& name)
{
    e2d::Texture2D* texture = CacheMgr::getInstance()->getTextureForKey(name);
    rememberTexture(name);
    e2d::Sprite* sprite = e2d::Sprite::createWithTexture(texture);
    e2d::Layer* layer = map_->getLayer();
    if (!sprite || !layer)
        return;
    sprite->setAnchorPoint(e2d::Vec2(0, 1));
    const uint32_t px = tileWidth_ * column;
    const uint32_t py = static_cast<uint32_t>(map_->getPixesHeight()) - tileHeight_ * row;
    sprite->setPosition(static_cast<float>(px), static_cast<float>(py));
    layer->addChild(sprite);
    shown_[index] = sprite;
    tileState_[index] = 1;
}

bool MapTile::render(uint32_t x, uint32_t y)
{
    lastX_ = x;
    lastY_ = y;
    const uint32_t m = x / tileWidth_;
    const uint32_t o = y / tileHeight_;
    // 64-bit ends: a view near the largest coordinate must not wrap around.
    const uint64_t lastColumn = uint64_t(m) + visibleColumns_;
    const uint64_t lastRow = uint64_t(o) + visibleRows_;
    for (auto it = shown_.begin(); it != shown_.end();) {
        const uint32_t column = it->first % columns_;
        const uint32_t row = it->first / columns_;
        if (column < m || column > lastColumn || row < o || row > lastRow) {
            tileState_[it->first] = 0;
            it->second->removeFromParentAndCleanup(true);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    const double start = mapTileNowMs();
    CacheMgr* cache = CacheMgr::getInstance();
    MapDownloads* downloads = MapDownloads::get();
    for (uint64_t i = m; i <= lastColumn; ++i) {
        for (uint64_t j = o; j <= lastRow; ++j) {
            if (mapTileNowMs() - start > kBudgetMs)
                return false;
            if (i >= columns_ || j >= rows_)
                continue;
            const uint32_t column = static_cast<uint32_t>(i);
            const uint32_t row = static_cast<uint32_t>(j);
            const uint32_t index = column + row * columns_;
            if (tileState_[index])
                continue;
            const std::string name = tileFileName(row + 1, column + 1);
            std::weak_ptr<MapTile*> weak = self_;
            if (downloads->getDownLoaderState(name) == MapDownloads::kPresent) {
                if (cache->getTextureForKey(name)) {
                    showTile(index, column, row, name);
                } else if (!loading_.count(name)) {
                    LoadEvent* event = cache->addImageAsync(
                        name,
                        [weak, name](e2d::Texture2D* texture) {
                            auto owner = weak.lock();
                            if (!owner || !*owner)
                                return;
                            MapTile* self = *owner;
                            self->render(self->lastX_, self->lastY_);
                            self->eraseLoading(name);
                            if (!texture)
                                MapDownloads::get()->setDownLoadState(name, 0);
                        },
                        false);
                    if (event) {
                        event->setArmed(true);
                        loading_.insert(name);
                    }
                }
            } else if (!downloading_.count(name)) {
                MapDownloadListener* listener =
                    downloads->requestAddWithCallBack(name, false, [weak, name](const std::string&) {
                        auto owner = weak.lock();
                        if (!owner || !*owner)
                            return;
                        MapTile* self = *owner;
                        self->render(self->lastX_, self->lastY_);
                        self->eraseDownloading(name);
                    });
                if (listener) {
                    listener->setArmed(true);
                    downloading_.insert(name);
                }
            }
        }
    }
    return true;
}
