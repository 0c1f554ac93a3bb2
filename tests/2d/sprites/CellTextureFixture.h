#pragma once
// A director fixture that also makes character-map textures in memory:
// cells of a fixed size, each filled with its own opaque colour, so a read
// back pixel tells which cell was drawn.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "renderer/Texture2D.h"

#include <cstdint>
#include <vector>

namespace e2d::test {

class CellTextureFixture : public DirectorFixture {
protected:
    // The colour of cell `index` as 0xRRGGBBAA: distinct for the first 64.
    static std::uint32_t cellColor(int index)
    {
        const std::uint32_t r = static_cast<std::uint32_t>((index & 3) * 80 + 15);
        const std::uint32_t g = static_cast<std::uint32_t>(((index >> 2) & 3) * 80 + 15);
        const std::uint32_t b = static_cast<std::uint32_t>(((index >> 4) & 3) * 80 + 15);
        return (r << 24) | (g << 16) | (b << 8) | 0xFFu;
    }

    // An autoreleased RGBA texture of columns x rows cells, cell 0 top left,
    // sampled without filtering.
    static Texture2D* makeCellTexture(int columns, int rows, int cellWidth, int cellHeight)
    {
        const int width = columns * cellWidth;
        const int height = rows * cellHeight;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t c = cellColor((y / cellHeight) * columns + x / cellWidth);
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                p[0] = static_cast<std::uint8_t>(c >> 24);
                p[1] = static_cast<std::uint8_t>(c >> 16);
                p[2] = static_cast<std::uint8_t>(c >> 8);
                p[3] = static_cast<std::uint8_t>(c);
            }
        auto* texture = new Texture2D();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, width, height,
                              Size(static_cast<float>(width), static_cast<float>(height)));
        texture->setAliasTexParameters();
        texture->autorelease();
        return texture;
    }

    // Runs one frame of a scene holding `node` at the origin.
    void drawOneFrame(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        runFrames(1);
    }

    // The pixel at (x, y) in points from the bottom-left corner.
    std::uint32_t pixelUp(int x, int y) { return pixel(x, GLTestContext::kHeight - 1 - y); }
};

} // namespace e2d::test
