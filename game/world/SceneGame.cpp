#include "world/SceneGame.h"

#include "2d/core/Director.h"
#include "2d/layers/Layer.h"
#include "connection/LuaObjectBridge.h"
#include "connection/ProcMsgMgr.h"
#include "world/AnimationManager.h"
#include "world/AstarPath.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapDownloads.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteBase.h"
#include "world/SpriteManager.h"

#include <algorithm>

namespace e2d {

namespace {

// The camera looks at the centre of the main player's cell.
constexpr float kCameraShiftX = 25.0f;
constexpr float kCameraShiftY = 17.0f;

} // namespace

float SceneGame::s_winWidth = 0.0f;
float SceneGame::s_winHeight = 0.0f;
Rect SceneGame::s_visibleRect;
float SceneGame::s_gameScale = 1.0f;

SceneGame* SceneGame::create()
{
    auto* scene = new SceneGame();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

SceneGame::~SceneGame()
{
    ProcMsgMgr::getInstance()->initClient();
    SpriteManager::getInstance()->clean();
    ConfigManager::destoryInstance();
    AnimationManager::destoryInstance();
    AstarPath::destoryInstance();
    CacheMgr::destoryInstance();
    MapDownloads::get()->destroySingleton();
}

bool SceneGame::init()
{
    return Scene::init();
}

void SceneGame::fireListener(int id)
{
    if (!LuaObjectBridge::isLuaEventListener(id))
        return;
    const std::string& name = LuaObjectBridge::getLuaEventListener(id);
    LuaObjectBridge::doLuaByOSOSS(name.c_str(), this, "SceneGame", nullptr, "", "");
}

void SceneGame::onEnterTransitionDidFinish()
{
    Scene::onEnterTransitionDidFinish();
    Director* director = Director::getInstance();
    s_winWidth = director->getWinSize().width;
    s_winHeight = director->getWinSize().height;
    s_visibleRect = Rect(director->getVisibleOrigin(), director->getVisibleSize());

    _mapLayer = Layer::create();
    _mapLayer->setName("map_dest");
    addChild(_mapLayer, kMapLayerZ);
    _spriteLayer = Layer::create();
    _spriteLayer->setName("map_alive");
    addChild(_spriteLayer, kSpriteLayerZ);
    _mapLayer->setScale(s_gameScale);
    _spriteLayer->setScale(s_gameScale);

    SpriteManager::getInstance()->attach(_spriteLayer);
    fireListener(kEnterListener);
    scheduleUpdate();
    // The scheduler's first update comes with the next frame; this one
    // already draws the scene, so the map (its mini map and the tiles at
    // hand) and the sprites are put in place now rather than a frame of
    // bare background later.
    update(0.0f);
}

void SceneGame::onExit()
{
    fireListener(kExitListener);
    unscheduleUpdate();
    unschedule("download");
    SpriteManager::getInstance()->detach();
    // The scene's own removal keeps its default camera, so the scene still
    // draws when it comes back on screen.
    removeAllChildren();
    _mapLayer = nullptr;
    _spriteLayer = nullptr;
    Scene::onExit();
}

void SceneGame::setGameScale(float scale)
{
    s_gameScale = scale;
    if (_mapLayer)
        _mapLayer->setScale(scale);
    if (_spriteLayer)
        _spriteLayer->setScale(scale);
    _lastCameraX = 0;
    _lastCameraY = 0;
    update(0.0f);
}

void SceneGame::update(float)
{
    // Off screen there is nothing to draw into.
    if (!_mapLayer)
        return;
    MapBackgroundLayer* map = MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
    if (!map)
        return;
    map->attach(_mapLayer);

    const float pixesWidth = static_cast<float>(map->getPixesWidth());
    const float pixesHeight = static_cast<float>(map->getPixesHeight());
    float cameraX = 0.0f;
    float cameraY = 0.0f;
    SpriteManager* manager = SpriteManager::getInstance();
    SpriteBase* player = manager->getPlayerSprite();
    if (Node* node = player ? player->getSprite() : nullptr) {
        cameraX = node->getPositionX() - s_winWidth * 0.5f + kCameraShiftX;
        cameraY = (pixesHeight - node->getPositionY()) - s_winHeight * 0.5f - kCameraShiftY;
    }

    manager->onUpdate(true);
    // The world update may run scripts that change the map.
    if (map != MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap()) || !_mapLayer)
        return;

    if (!map->needsRedraw() && static_cast<int32_t>(cameraX) == _lastCameraX &&
        static_cast<int32_t>(cameraY) == _lastCameraY)
        return;

    const float vx = s_visibleRect.origin.x;
    const float vy = s_visibleRect.origin.y;
    const float vw = s_visibleRect.size.width;
    const float vh = s_visibleRect.size.height;
    float offsetX = cameraX < 0.0f ? 0.0f : -cameraX;
    offsetX = std::min(std::max(offsetX, vw - pixesWidth + vx), 0.0f);
    const float bottom = pixesHeight - cameraY - s_winHeight;
    float offsetY = bottom < 0.0f ? 0.0f : -bottom;
    offsetY = std::min(std::max(offsetY, vh - pixesHeight + vy), 0.0f);
    _mapLayer->setPosition(s_gameScale * offsetX, s_gameScale * offsetY);
    _spriteLayer->setPosition(s_gameScale * offsetX, s_gameScale * offsetY);

    // render stores the view's corner as the map's screen point.
    if (map->render(static_cast<int>(-offsetX), static_cast<int>(offsetY + pixesHeight - vy - s_winHeight))) {
        _lastCameraX = static_cast<int32_t>(cameraX);
        _lastCameraY = static_cast<int32_t>(cameraY);
    }
    fireListener(kRedrawListener);
}

} // namespace e2d
