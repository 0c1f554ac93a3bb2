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
#include "renderer/VertexTypes.h"
#include "world/MapAnimations.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"
#include "world/MapTile.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

unsigned gMapGridWidth = 256;
unsigned gMapGridHeight = 256;

constexpr int kMapEffectKind = 5;

std::string mapFormat(const char* fmt, const std::string& a)
{
    return std::string(fmt).replace(std::string(fmt).find("%s"), 2, a);
}

void mapAnimate(e2d::Sprite* sprite, int effectId, int loops, std::function<void()> done)
{
    if (MapAnimations* animations = MapAnimations::get())
        animations->doAnimateAsync(sprite, kMapEffectKind, effectId, 0, loops, true, true, false, std::move(done));
}

} // namespace

MapBackgroundLayer::MapBackgroundLayer() : switches_(kSwitchCount, 0) {}

MapBackgroundLayer::~MapBackgroundLayer()
{
    detach();
    grid_.clear();
    dynamicFlags_.clear();
    areaPk_.clear();
    areaBlockState_.clear();
}

void MapBackgroundLayer::setGridSize(unsigned width, unsigned height)
{
    gMapGridWidth = width;
    gMapGridHeight = height;
}

void MapBackgroundLayer::setWindowSize(float width, float height)
{
    winWidth_ = width;
    winHeight_ = height;
    windowSizeOverridden_ = true;
}

void MapBackgroundLayer::takeDirectorSizes()
{
    if (windowSizeOverridden_ || !e2d::Director::hasInstance())
        return;
    e2d::Director* director = e2d::Director::getInstance();
    winWidth_ = director->getWinSize().width;
    winHeight_ = director->getWinSize().height;
    const e2d::Size visible = director->getVisibleSize();
    const e2d::Vec2 origin = director->getVisibleOrigin();
    visibleWidth_ = visible.width;
    visibleHeight_ = visible.height;
    visibleX_ = origin.x;
    visibleY_ = origin.y;
}

bool MapBackgroundLayer::InitMap(const std::string& mapId, const std::string& mapName, const std::string& resName)
{
    mapId_ = mapId;
    mapName_ = mapName;
    resName_ = resName;
    takeDirectorSizes();
    const std::string file = mapFormat("map/%s.mapo", resName_);
    const e2d::Data data = e2d::FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        e2d::log("MapBackgroundLayer: map file %s refused: missing or empty", file.c_str());
        return false;
    }
    return loadMapBytes(data.getBytes(), static_cast<size_t>(data.getSize()), file);
}

bool MapBackgroundLayer::loadMapBytes(const uint8_t* data, size_t size, const std::string& sourceName)
{
    std::unique_ptr<MyByteArray> in(MyByteArray::create(data, size));
    if (!in) {
        e2d::log("MapBackgroundLayer: map file %s refused: empty or too large", sourceName.c_str());
        return false;
    }
    const int version = in->readShort();
    if (version == 6)
        in->readInt();
    const int pixesWidth = in->readUShort();
    const int pixesHeight = in->readUShort();
    const int tileWidth = in->readUShort();
    const int tileHeight = in->readUShort();
    const int logicWidth = in->readUShort();
    const int logicHeight = in->readUShort();
    const int reserved = in->readMyBytes();
    const size_t cells = size_t(logicWidth) * size_t(logicHeight);
    if (cells == 0 || logicWidth > kMaxLogicSide || logicHeight > kMaxLogicSide || cells > kMaxCells) {
        e2d::log("MapBackgroundLayer: map file %s refused: grid %dx%d out of range", sourceName.c_str(), logicWidth,
                 logicHeight);
        return false;
    }
    if (tileWidth == 0 || tileHeight == 0) {
        e2d::log("MapBackgroundLayer: map file %s refused: tile size %dx%d", sourceName.c_str(), tileWidth, tileHeight);
        return false;
    }
    std::vector<uint16_t> grid(cells, 0);
    const int32_t runListLength = in->readInt();
    size_t next = 0;
    // Past the end every run reads as (0, 0) and writes nothing, so stopping
    // there gives the same grid without walking a forged count.
    for (int64_t counter = 0; counter < runListLength && in->getBytesAvailable() > 0; counter += 2) {
        const uint16_t value = in->readUShort();
        const uint8_t count = in->readUByte();
        if (count > cells - next) {
            e2d::log("MapBackgroundLayer: map file %s refused: runs cover more than %zu cells", sourceName.c_str(),
                     cells);
            return false;
        }
        for (int i = 0; i < count; ++i)
            grid[next++] = value;
    }
    std::map<int, bool> areaPk;
    const int areaCount = in->readUShort();
    for (int i = 0; i < areaCount && in->getBytesAvailable() > 0; ++i) {
        const int areaId = in->readUByte();
        areaPk[areaId] = in->readUByte() == 1;
    }

    version_ = version;
    pixesWidth_ = pixesWidth;
    pixesHeight_ = pixesHeight;
    tileWidth_ = tileWidth;
    tileHeight_ = tileHeight;
    logicWidth_ = logicWidth;
    logicHeight_ = logicHeight;
    reserved_ = reserved;
    grid_ = std::move(grid);
    dynamicFlags_.assign(cells, 0);
    areaPk_ = std::move(areaPk);
    return true;
}

void MapBackgroundLayer::changeMapAndResNotChange(const std::string& mapId, const std::string& mapName)
{
    redraw_ = true;
    mapId_ = mapId;
    mapName_ = mapName;
    std::fill(dynamicFlags_.begin(), dynamicFlags_.end(), 0);
    areaBlockState_.clear();
    areaStateChecking_ = false;
    std::fill(switches_.begin(), switches_.end(), 0);
    for (e2d::Sprite* sprite : exitSprites_)
        sprite->removeFromParentAndCleanup(true);
    exitSprites_.clear();
    if (tiles_)
        tiles_->setResName(resName_);
}

void MapBackgroundLayer::clearMiniMapListener()
{
    if (miniMapListener_) {
        miniMapListener_->setArmed(false);
        miniMapListener_->release();
        miniMapListener_ = nullptr;
    }
}

void MapBackgroundLayer::attach(e2d::Layer* layer)
{
    if (!attached_) {
        if (!layer_ && layer) {
            layer_ = layer;
            layer_->retain();
        }
        clearMiniMapListener();
        setupMiniMap();
        tiles_ = std::make_unique<MapTile>(this, tileWidth_, tileHeight_);
        tiles_->setResName(resName_);
        attached_ = true;
        return;
    }
    if (materialised_)
        return;
    for (const SafeArea& area : safeAreas_)
        initSafeAreaEffect(area.x, area.y, area.halfWidth, area.halfHeight, area.effectId);
    // The flag goes up after the safe areas: initSafeAreaEffect draws only
    // while the layer is not yet materialised.
    materialised_ = true;
    for (const ExitInfo& info : pendingExits_)
        createExit(info);
    for (const PendingEffect& effect : pendingEffects_)
        createEffect(effect.x, effect.y, effect.effectId, effect.blend, effect.loopCount);
    safeAreas_.clear();
    pendingExits_.clear();
    pendingEffects_.clear();
}

void MapBackgroundLayer::detach()
{
    if (layer_) {
        layer_->removeAllChildrenWithCleanup(true);
        layer_->release();
        layer_ = nullptr;
    }
    clearMiniMapListener();
    pendingEffects_.clear();
    pendingExits_.clear();
    safeAreas_.clear();
    exitSprites_.clear();
    materialised_ = false;
    // Kept allocated (unlike the original layer's array) so that a stray
    // query after detaching reads zeros instead of freed memory.
    std::fill(switches_.begin(), switches_.end(), 0);
    tiles_.reset();
}

bool MapBackgroundLayer::render(int x, int y)
{
    if (!attached_)
        return false;
    bool complete = false;
    if (tiles_)
        complete = tiles_->render(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    screenPoint_ = e2d::Vec2(static_cast<float>(x), static_cast<float>(pixesHeight_ - y) - winHeight_);
    redraw_ = !complete;
    return complete;
}

void MapBackgroundLayer::setupMiniMap()
{
    const std::string file = mapFormat("mapsmall/%s.jpg", mapId_);
    MapDownloads* downloads = MapDownloads::get();
    if (downloads->getDownLoaderState(file) < MapDownloads::kPresent) {
        MapDownloadListener* listener = downloads->requestAddWithCallBack(
            file, false, [this](const std::string& name) { createMiniMapSprite(name); });
        if (listener) {
            listener->retain();
            listener->setArmed(true);
            miniMapListener_ = listener;
        }
        return;
    }
    createMiniMapSprite(file);
}

void MapBackgroundLayer::createMiniMapSprite(const std::string& file)
{
    if (!layer_)
        return;
    e2d::Sprite* sprite = e2d::Sprite::create();
    if (!sprite->initWithFile(file))
        return;
    sprite->setAnchorPoint(e2d::Vec2(0, 0));
    const e2d::Size size = sprite->getContentSize();
    if (size.width > 0 && size.height > 0)
        sprite->setScale(pixesWidth_ / size.width, pixesHeight_ / size.height);
    layer_->addChild(sprite, 0);
}

void MapBackgroundLayer::addSafeArea(int x, int y, int halfWidth, int halfHeight, int effectId)
{
    safeAreas_.push_back({x, y, halfWidth, halfHeight, effectId});
}

void MapBackgroundLayer::initSafeAreaEffect(int x, int y, int w, int h, int effectId)
{
    if (!attached_ || materialised_ || !layer_)
        return;
    const int X = 50 * x, Y = 34 * y, DX = 50 * w, DY = 34 * h;
    drawEffectLine(X - DX, Y, X, Y - DY, effectId);
    drawEffectLine(X, Y - DY, X + DX, Y, effectId);
    drawEffectLine(X + DX, Y, X, Y + DY, effectId);
    drawEffectLine(X, Y + DY, X - DX, Y, effectId);
}

void MapBackgroundLayer::drawEffectLine(int ax, int ay, int bx, int by, int effectId)
{
    for (int k = 0; k < 5; ++k) {
        e2d::Sprite* sprite = e2d::Sprite::create();
        sprite->setPosition(static_cast<float>(ax + k * ((bx - ax) / 5)),
                            static_cast<float>(pixesHeight_ - (ay + k * ((by - ay) / 5))));
        sprite->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
        layer_->addChild(sprite, 100);
        mapAnimate(sprite, effectId, 0, nullptr);
    }
}

void MapBackgroundLayer::addMapExits(const std::string& mapId, const std::string& exitName,
                                     const std::string& titleImage, int x, int y, int effectId, bool blend)
{
    if (mapId != mapId_)
        return;
    ExitInfo info{mapId, exitName, titleImage, x, y, effectId, blend};
    if (attached_ && layer_)
        createExit(info);
    else
        pendingExits_.push_back(std::move(info));
}

void MapBackgroundLayer::createExit(const ExitInfo& info)
{
    if (!layer_)
        return;
    e2d::Sprite* exit = e2d::Sprite::create();
    const float px = static_cast<float>(50 * info.x + 25);
    const float py = static_cast<float>(pixesHeight_ - 34 * info.y - 17);
    exit->setPosition(px, py);
    exit->setLocalZOrder(static_cast<int>(py));
    layer_->addChild(exit);
    if (!info.titleImage.empty()) {
        if (e2d::Sprite* title = e2d::Sprite::create(mapFormat("title/%s.png", info.titleImage))) {
            const float ty = static_cast<float>(pixesHeight_ - 34 * info.y + 83);
            title->setPosition(px, ty);
            title->setLocalZOrder(static_cast<int>(ty));
            layer_->addChild(title);
        }
    }
    if (info.blend)
        exit->setBlendFunc(e2d::BlendFunc::ADDITIVE);
    mapAnimate(exit, info.effectId, 0, nullptr);
    exitSprites_.push_back(exit);
}

void MapBackgroundLayer::addMapEffect(int x, int y, int effectId, bool blend, int loopCount)
{
    if (attached_ && layer_)
        createEffect(x, y, effectId, blend, loopCount);
    else
        pendingEffects_.push_back({x, y, effectId, loopCount, blend});
}

void MapBackgroundLayer::createEffect(int x, int y, int effectId, bool blend, int loopCount)
{
    if (!layer_)
        return;
    e2d::Sprite* sprite = e2d::Sprite::create();
    sprite->setPosition(static_cast<float>(50 * x + 25), static_cast<float>(pixesHeight_ - (34 * y + 17)));
    sprite->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    sprite->setLocalZOrder(-10000);
    char name[64];
    std::snprintf(name, sizeof name, "mapeff_%d_%d_%d", effectId, x, y);
    sprite->setName(name);
    sprite->setBlendFunc(blend ? e2d::BlendFunc::ADDITIVE : e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    layer_->addChild(sprite, 100);
    std::function<void()> done;
    if (loopCount != 0) {
        // The reference lives as long as the completion, so an animation
        // that never finishes (or no animation manager at all) leaks nothing.
        sprite->retain();
        std::shared_ptr<e2d::Sprite> held(sprite, [](e2d::Sprite* s) { s->release(); });
        done = [held] {
            if (held->getParent())
                held->removeFromParentAndCleanup(true);
        };
    }
    mapAnimate(sprite, effectId, loopCount, std::move(done));
}

void MapBackgroundLayer::remMapEffect(int x, int y, int effectId)
{
    if (attached_ && layer_) {
        char name[64];
        std::snprintf(name, sizeof name, "mapeff_%d_%d_%d", effectId, x, y);
        if (auto* sprite = dynamic_cast<e2d::Sprite*>(layer_->getChildByName(name)))
            sprite->removeFromParentAndCleanup(true);
        return;
    }
    for (auto it = pendingEffects_.begin(); it != pendingEffects_.end(); ++it) {
        if (it->x == x && it->y == y && it->effectId == effectId) {
            pendingEffects_.erase(it);
            return;
        }
    }
}

void MapBackgroundLayer::setGhostBlock(int x, int y, int flags)
{
    if (dynamicFlags_.empty() || !inGrid(x, y))
        return;
    dynamicFlags_[cellIndex(x, y)] |= static_cast<uint8_t>(flags);
}

void MapBackgroundLayer::resetMapBlockBySprite()
{
    std::fill(dynamicFlags_.begin(), dynamicFlags_.end(), 0);
}

void MapBackgroundLayer::setAreaBlockState(int areaId, bool blocked)
{
    areaBlockState_[areaId] = blocked;
    areaStateChecking_ = true;
}

uint16_t MapBackgroundLayer::getCellValue(int x, int y) const
{
    return (!grid_.empty() && inGrid(x, y)) ? grid_[cellIndex(x, y)] : 0;
}

uint8_t MapBackgroundLayer::getDynamicFlags(int x, int y) const
{
    return (!dynamicFlags_.empty() && inGrid(x, y)) ? dynamicFlags_[cellIndex(x, y)] : 0;
}

bool MapBackgroundLayer::getLogicBlock(int x, int y) const
{
    if (!inGrid(x, y))
        return true;
    const uint8_t flags = getDynamicFlags(x, y);
    if (switches_[0] == 1 && (flags & kFlagPlayer))
        return true;
    if (switches_[1] == 1 && (flags & kFlagMonster))
        return true;
    const unsigned v = getCellValue(x, y);
    const unsigned s = v >> 1;
    if (areaStateChecking_) {
        const int area = static_cast<int>(v >> 8);
        if (area >= 1) {
            auto it = areaBlockState_.find(area);
            if (it != areaBlockState_.end())
                return it->second;
        }
    }
    return (s & 0x7E) > 5;
}

int MapBackgroundLayer::getLogicState(int x, int y) const
{
    if (!inGrid(x, y))
        return 1;
    if (grid_.empty())
        return 0;
    return grid_[cellIndex(x, y)] >> 1;
}

bool MapBackgroundLayer::checkCellIsAlpha(int x, int y, bool withSprites) const
{
    if (!inGrid(x, y) || grid_.empty())
        return false;
    if (grid_[cellIndex(x, y)] & 1)
        return true;
    if (withSprites && y + 2 < logicHeight_)
        return dynamicFlags_[cellIndex(x, y + 1)] != 0 || dynamicFlags_[cellIndex(x, y + 2)] != 0;
    return false;
}

bool MapBackgroundLayer::getAreaPk(int areaId) const
{
    auto it = areaPk_.find(areaId);
    return it == areaPk_.end() ? true : it->second;
}

bool MapBackgroundLayer::posIsInMap(int x, int y) const
{
    return inGrid(x, y);
}

e2d::Vec2 MapBackgroundLayer::logicPos2PixesPos(int x, int y) const
{
    const uint32_t px = 50u * static_cast<uint32_t>(x);
    const uint32_t py = static_cast<uint32_t>(pixesHeight_) - 34u * static_cast<uint32_t>(y);
    return e2d::Vec2(static_cast<float>(px), static_cast<float>(py));
}

e2d::Vec2 MapBackgroundLayer::pixesPos2LogicPos(float px, float py) const
{
    // Truncated in float: a forged coordinate must not overflow an int cast.
    return e2d::Vec2(std::trunc(px / 50.0f), std::trunc((static_cast<float>(pixesHeight_) - py) / 34.0f));
}

e2d::Sprite* MapBackgroundLayer::addImage2Map(int z)
{
    if (!layer_)
        return nullptr;
    e2d::Sprite* sprite = e2d::Sprite::create();
    sprite->setAnchorPoint(e2d::Vec2(0.5f, 0.5f));
    layer_->addChild(sprite);
    sprite->setLocalZOrder(z);
    return sprite;
}

void MapBackgroundLayer::runFadeAction(e2d::Node* node)
{
    if (!node)
        return;
    node->stopAllActions();
    node->runAction(e2d::RepeatForever::create(
        e2d::Sequence::create(e2d::FadeTo::create(1.0f, 255), e2d::FadeTo::create(1.0f, 100), nullptr)));
}

void MapBackgroundLayer::setSwitch(int index, int value)
{
    if (index >= 0 && index < kSwitchCount)
        switches_[static_cast<size_t>(index)] = value;
}

int MapBackgroundLayer::getSwitch(int index) const
{
    return (index >= 0 && index < kSwitchCount) ? switches_[static_cast<size_t>(index)] : 0;
}
