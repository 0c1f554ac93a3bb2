#pragma once
// The UI fixture plus generated one-colour images and a log recorder, for
// the two-state buttons and the slider.

#include "ui/UIFixture.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

class SolidImageFixture : public UIFixture {
protected:
    void TearDown() override
    {
        logCapture.reset();
        UIFixture::TearDown();
    }

    // A w x h image of one RGBA colour (0xRRGGBBAA) in the resource folder.
    void writeSolid(const std::string& name, int w, int h, std::uint32_t colour)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        p.data.resize(size_t(w) * h * 4);
        for (size_t i = 0; i < p.data.size(); i += 4) {
            p.data[i] = std::uint8_t(colour >> 24);
            p.data[i + 1] = std::uint8_t(colour >> 16);
            p.data[i + 2] = std::uint8_t(colour >> 8);
            p.data[i + 3] = std::uint8_t(colour);
        }
        writeImage(name, p);
    }

    // The four 8 x 8 cells of "atlas.png" as the sprite frames "red",
    // "green", "blue" and "white".
    void loadAtlasFrames()
    {
        const auto frame = [](const char* name, int x, int y) {
            return dict(name, real("x", x) + real("y", y) + real("width", 8) + real("height", 8) + real("offsetX", 0) +
                                  real("offsetY", 0) + integer("originalWidth", 8) + integer("originalHeight", 8));
        };
        writePlist("sheet.plist", dict("frames", frame("red", 0, 0) + frame("green", 8, 0) + frame("blue", 0, 8) +
                                                     frame("white", 8, 8)) +
                                      metadata(0));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    }

    // Log lines from now until stopRecording.
    void recordLog() { logCapture.emplace(); }
    void stopRecording() { logCapture->stop(); }

    // The widget alone at (x, y) in the running scene, drawn once.
    template <typename W> W* placed(W* widget, float x = 128, float y = 128)
    {
        scene->removeAllChildren();
        widget->setPosition(Vec2(x, y));
        scene->addChild(widget);
        runFrames(1);
        return widget;
    }

    static bool isGrey(std::uint32_t c)
    {
        const int r = int(c >> 24), g = int((c >> 16) & 0xFF), b = int((c >> 8) & 0xFF);
        return std::abs(r - g) <= 2 && std::abs(g - b) <= 2 && r > 20;
    }

    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
