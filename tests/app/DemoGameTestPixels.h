#pragma once
// What the demo's world frame shows, read from its pixels: the living
// things found by the colours of their pictures, the head bar over each and
// the name over the bar. Positions are pixels of the picture (top-left
// origin); a cell of the map is 50 x 34 of them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace demopx {

struct Image {
    int width = 0;
    int height = 0;
    const unsigned char* rgba = nullptr;

    const unsigned char* at(int x, int y) const { return rgba + (static_cast<size_t>(y) * width + x) * 4; }
    bool near(int x, int y, int r, int g, int b, int tolerance) const
    {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }
    // The white of the names' text (its core, not the smoothed edge).
    bool white(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return p[0] >= 200 && p[1] >= 200 && p[2] >= 200;
    }
};

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // inclusive
    int pixels = 0;
    int centreX() const { return (x0 + x1) / 2; }
};

// The pieces of one colour (4-connected) of at least minPixels pixels that
// do not touch the picture's edge (things half out of view are left out).
inline std::vector<Box> blobs(const Image& img, int r, int g, int b, int tolerance, int minPixels)
{
    std::vector<uint8_t> seen(static_cast<size_t>(img.width) * img.height, 0);
    std::vector<Box> out;
    std::vector<int> stack;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const size_t i = static_cast<size_t>(y) * img.width + x;
            if (seen[i] || !img.near(x, y, r, g, b, tolerance))
                continue;
            Box box{x, y, x, y, 0};
            bool edge = false;
            seen[i] = 1;
            stack.assign(1, static_cast<int>(i));
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                const int px = at % img.width, py = at / img.width;
                ++box.pixels;
                box.x0 = std::min(box.x0, px);
                box.x1 = std::max(box.x1, px);
                box.y0 = std::min(box.y0, py);
                box.y1 = std::max(box.y1, py);
                edge = edge || px == 0 || py == 0 || px == img.width - 1 || py == img.height - 1;
                const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= img.width || n[1] >= img.height)
                        continue;
                    const size_t j = static_cast<size_t>(n[1]) * img.width + n[0];
                    if (!seen[j] && img.near(n[0], n[1], r, g, b, tolerance)) {
                        seen[j] = 1;
                        stack.push_back(static_cast<int>(j));
                    }
                }
            }
            if (!edge && box.pixels >= minPixels)
                out.push_back(box);
        }
    return out;
}

// The head bar over a thing: the top row, within `above` rows over the
// thing's top, that holds at least minPixels pixels of the bar's edge colour
// inside the thing's cell (50 pixels centred on it; counted, not as one run,
// so that the banner's pole drawn across a bar does not hide it); -1
// without one.
inline int barRowOver(const Image& img, const Box& thing, int above, int minPixels, int r, int g, int b)
{
    const int left = std::max(0, thing.centreX() - 25), right = std::min(img.width - 1, thing.centreX() + 25);
    for (int y = std::max(0, thing.y0 - above); y < thing.y0; ++y) {
        int count = 0;
        for (int x = left; x <= right; ++x)
            count += img.near(x, y, r, g, b, 12) ? 1 : 0;
        if (count >= minPixels)
            return y;
    }
    return -1;
}

// The columns of the text over a bar: starting at the thing's centre, the
// columns of the `rows` rows over barTop holding white, followed outwards
// while gaps stay under 5 columns. Empty (x0 > x1) without text there.
inline Box textOver(const Image& img, int centreX, int barTop, int rows)
{
    auto whiteColumn = [&](int x) {
        for (int y = std::max(0, barTop - rows); y < barTop; ++y)
            if (img.white(x, y))
                return true;
        return false;
    };
    Box text;
    text.y0 = std::max(0, barTop - rows);
    text.y1 = barTop - 1;
    int first = -1;
    for (int d = 0; d <= 12 && first < 0; ++d)
        for (int x : {centreX - d, centreX + d})
            if (x >= 0 && x < img.width && whiteColumn(x)) {
                first = x;
                break;
            }
    if (first < 0)
        return text; // x0 0, x1 -1: none
    text.x0 = text.x1 = first;
    for (int x = first - 1, gap = 0; x >= 0 && gap < 5; --x) {
        gap = whiteColumn(x) ? 0 : gap + 1;
        if (gap == 0)
            text.x0 = x;
    }
    for (int x = first + 1, gap = 0; x < img.width && gap < 5; ++x) {
        gap = whiteColumn(x) ? 0 : gap + 1;
        if (gap == 0)
            text.x1 = x;
    }
    return text;
}

} // namespace demopx
