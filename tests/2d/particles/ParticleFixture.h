#pragma once
// What the particle tests share: the sprite fixture's director and resource
// folder, a system subclass that opens the per-particle arrays, plist text
// builders, Base64 for embedded images and a log capture.

#include "2d/sprites/SpriteFixture.h"

#include "2d/core/Scene.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

// A drawn system whose particles a test may set by hand.
class ProbeParticles : public ParticleSystemQuad {
public:
    static ProbeParticles* make(int total)
    {
        auto* system = new ProbeParticles();
        if (!system->initWithTotalParticles(total)) {
            delete system;
            return nullptr;
        }
        system->autorelease();
        return system;
    }
    ParticleData& data() { return _particleData; }
    float elapsed() const { return _elapsed; }
    // One quiet emitter: no variance, no motion, a long life.
    void makeQuiet()
    {
        setEmissionRate(0);
        setDuration(DURATION_INFINITY);
        setLife(100);
        setStartSize(10);
        setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
        setStartColor(Color4F(1, 1, 1, 1));
        setEndColor(Color4F(1, 1, 1, 1));
    }
};

class ParticleFixture : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
        SpriteFixture::TearDown();
    }
    bool loggedContaining(const std::string& text) const { return logCapture->contains(text); }

    static std::string base64(const std::vector<std::uint8_t>& bytes)
    {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        for (; i + 2 < bytes.size(); i += 3) {
            const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
            for (int s = 18; s >= 0; s -= 6)
                out += alphabet[(v >> s) & 63];
        }
        if (i + 1 == bytes.size()) {
            const std::uint32_t v = bytes[i] << 16;
            out += alphabet[(v >> 18) & 63];
            out += alphabet[(v >> 12) & 63];
            out += "==";
        } else if (i + 2 == bytes.size()) {
            const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
            out += alphabet[(v >> 18) & 63];
            out += alphabet[(v >> 12) & 63];
            out += alphabet[(v >> 6) & 63];
            out += '=';
        }
        return out;
    }

    // A white 8 x 8 RGBA PNG, gzipped and Base64-encoded as a list embeds it.
    static std::string embeddedWhiteImage()
    {
        fixtures::Pixels pixels;
        pixels.width = pixels.height = 8;
        pixels.channels = 4;
        pixels.data.assign(8 * 8 * 4, 255);
        return base64(fixtures::gzip(fixtures::png(pixels)));
    }

    // The keys of a small gravity-mode list; callers append or override.
    static std::string gravityList(int maxParticles)
    {
        return integer("maxParticles", maxParticles) + real("angle", 90) + real("angleVariance", 10) +
               real("duration", -1) + integer("blendFuncSource", 770) + integer("blendFuncDestination", 1) +
               real("startColorRed", 1) + real("startColorGreen", 0.5) + real("startColorBlue", 0.25) +
               real("startColorAlpha", 1) + real("finishColorAlpha", 0) + real("startParticleSize", 12) +
               real("finishParticleSize", -1) + real("sourcePositionx", 40) + real("sourcePositiony", 30) +
               real("sourcePositionVariancex", 5) + integer("emitterType", 0) + real("gravityx", 0) +
               real("gravityy", -50) + real("speed", 60) + real("speedVariance", 6) + real("particleLifespan", 2) +
               real("particleLifespanVariance", 0.5);
    }

    // An autoreleased opaque white RGBA texture of 8 x 8 pixels.
    static Texture2D* whiteTexture()
    {
        std::vector<std::uint8_t> rgba(8 * 8 * 4, 255);
        auto* texture = new Texture2D();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8));
        texture->autorelease();
        return texture;
    }

    // Puts a scene holding the given nodes on stage in one frame and draws
    // it in the next, whose update has written the particles' quads.
    void drawOneFrame(const std::vector<Node*>& nodes)
    {
        Scene* scene = Scene::create();
        for (Node* node : nodes)
            scene->addChild(node);
        director->runWithScene(scene);
        runFrames(2);
    }

    // The pixel at (x, y) in points from the bottom-left corner, as 0xRRGGBBAA.
    std::uint32_t pixelUp(int x, int y) { return pixel(x, GLTestContext::kHeight - 1 - y); }

    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
