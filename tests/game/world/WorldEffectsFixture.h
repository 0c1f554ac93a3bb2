#pragma once
// The world on screen for skill, trap and item tests: a 30 x 30 map "fx"
// (1,020 pixels high) with a few blocked and see-through cells, the sprite
// manager attached to a plain layer, frame effects 7 and 8 (one direction,
// two 8 x 8 frames: 80 ms a pass) whose sheets are already loaded, every
// clock of the world on the fixture's hand clock, and the log captured.

#include "game/world/FrameConfigFixture.h"
#include "game/world/WorldSceneFixture.h"

#include "2d/layers/Layer.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "world/SpriteSkillEffect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

class WorldEffectsFixture : public WorldSceneFixture {
protected:
    static constexpr int kMapCells = 30;
    static constexpr float kMapHeight = 1020.0f;
    // Cell values: blocked (walk state 6) and see-through (bit 0).
    static constexpr uint16_t kBlocked = 0x0C;
    static constexpr uint16_t kSeeThrough = 0x01;

    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logCapture.emplace();
        SpriteSkillEffect::setClock(&clock);

        mapfx::MapSpec spec;
        spec.logicWidth = spec.logicHeight = kMapCells;
        spec.pixesWidth = kMapCells * 50;
        spec.pixesHeight = kMapCells * 34;
        spec.cells.assign(kMapCells * kMapCells, 0);
        spec.cells[cell(12, 9)] = kBlocked;
        spec.cells[cell(11, 11)] = kSeeThrough;
        tree.write("map/fx.mapo", mapfx::encodeMap(spec));
        store->doChangeMap("2001", "Effects", "fx", 5, 5, 0);
        ASSERT_NE(currentMap(), nullptr);

        const std::string frames =
            framefx::encodeFrameData({{"7.png", 0, 1, {1, 1}, {{0, 0, 8, 8, 0, 0, 0}, {8, 0, 8, 8, 0, 0, 0}}},
                                      {"8.png", 0, 1, {1, 1}, {{0, 8, 8, 8, 0, 0, 0}, {8, 8, 8, 8, 0, 0, 0}}}});
        ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(
            SpriteThingEffect::kEffectKind, reinterpret_cast<const uint8_t*>(frames.data()), frames.size(), "fx"));
        for (const char* sheet : {"effect/7.png", "effect/8.png"}) {
            writeImage(sheet, atlasPixels());
            ASSERT_NE(CacheMgr::getInstance()->addImage(sheet, false), nullptr);
        }

        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        runFrames(1);
        manager->attach(layer);
    }

    void TearDown() override
    {
        SpriteSkillEffect::setClock(nullptr);
        logCapture.reset();
        if (manager)
            manager->detach();
        WorldSceneFixture::TearDown();
    }

    static size_t cell(int x, int y) { return static_cast<size_t>(y * kMapCells + x); }
    static Vec2 pixelOf(int x, int y) { return Vec2(50.0f * x, kMapHeight - 34.0f * y); }

    // One world frame, ms after the last.
    void frame(double ms)
    {
        clock.now += ms;
        manager->onUpdate(true);
    }

    // Nodes on the world layer besides those there when counting began.
    int shown() const { return static_cast<int>(layer->getChildrenCount()) - baseline; }
    void startCounting() { baseline = static_cast<int>(layer->getChildrenCount()); }

    bool logged(const std::string& part) const { return logCapture->contains(part); }

    Layer* layer = nullptr;
    int baseline = 0;
    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
