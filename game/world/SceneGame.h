#pragma once
// The engine scene the game world is shown in. On screen it holds two
// layers, "map_dest" (map tiles and decorations, z -200) and "map_alive"
// (the world's sprites, z -100), with the sprite manager attached to the
// second. Every frame it centres the camera on the main player, runs the
// sprite manager's world update, keeps the view inside the map and redraws
// the visible tiles when the view moved or tiles are still missing.
// Destroying the scene resets the world-state store and deletes the world's
// singletons. Scripts create it and run it with the director.
//
// Script listeners (each with the scene, "SceneGame"): 12 on screen with its
// layers, 13 leaving the screen, 14 after every frame that redrew the map.
// Main thread only.

#include "2d/core/Scene.h"
#include "math/Rect.h"

#include <cstdint>

namespace e2d {

class Layer;

class SceneGame : public Scene {
public:
    static constexpr int kEnterListener = 12;
    static constexpr int kExitListener = 13;
    static constexpr int kRedrawListener = 14;
    static constexpr int kMapLayerZ = -200;
    static constexpr int kSpriteLayerZ = -100;

    // Autoreleased.
    static SceneGame* create();
    // Not initialised; the scripts' "new" makes scenes this way.
    SceneGame() = default;

    ~SceneGame() override;

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // Shared by every game scene and kept across them: scales both layers,
    // forces a redraw and runs one update at once.
    void setGameScale(float scale);
    static float getGameScale() { return s_gameScale; }

    Layer* getMapLayer() const { return _mapLayer; }
    Layer* getSpriteLayer() const { return _spriteLayer; }
    int getLastCameraX() const { return _lastCameraX; }
    int getLastCameraY() const { return _lastCameraY; }

    // The window size and visible rectangle taken when a game scene last
    // came on screen.
    static float getWinWidth() { return s_winWidth; }
    static float getWinHeight() { return s_winHeight; }
    static const Rect& getVisibleRect() { return s_visibleRect; }

private:
    void fireListener(int id);

    Layer* _mapLayer = nullptr;
    Layer* _spriteLayer = nullptr;
    int32_t _lastCameraX = 0;
    int32_t _lastCameraY = 0;

    static float s_winWidth;
    static float s_winHeight;
    static Rect s_visibleRect;
    static float s_gameScale;
};

} // namespace e2d
