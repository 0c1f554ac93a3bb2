#include "renderer/images/PVRTCDecoder.h"

#include <cstring>
#include <vector>

namespace e2d {

namespace {

// One block's two colours with 5-bit RGB and 4-bit alpha.
struct PvrtcColor {
    int r, g, b, a;
};

struct PvrtcBlock {
    std::uint32_t modulation;
    std::uint32_t color;
};

bool pvrtcIsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Colour B sits in the upper half of the colour word, colour A in the lower
// half (whose bit 0 is the modulation-mode flag, so A has one blue bit less).
PvrtcColor pvrtcColorB(std::uint32_t word)
{
    const std::uint32_t c = word >> 16;
    if (c & 0x8000)
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int(c & 0x1F), 0xF};
    return {int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
            int(((c << 1) & 0x1E) | ((c >> 3) & 1)), int((c >> 11) & 0xE)};
}

PvrtcColor pvrtcColorA(std::uint32_t word)
{
    const std::uint32_t c = word & 0xFFFF;
    if (c & 0x8000)
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), int((c & 0x1E) | ((c >> 4) & 1)), 0xF};
    return {int(((c >> 7) & 0x1E) | ((c >> 11) & 1)), int(((c >> 3) & 0x1E) | ((c >> 7) & 1)),
            int(((c << 1) & 0x1C) | ((c >> 2) & 3)), int((c >> 11) & 0xE)};
}

// Morton index of block (x, y) in a grid of blocksX x blocksY (powers of two):
// y and x bits interleave up to the smaller side, the larger side's
// remaining bits follow.
std::uint32_t pvrtcTwiddle(std::uint32_t x, std::uint32_t y, std::uint32_t blocksX, std::uint32_t blocksY)
{
    const std::uint32_t minSide = blocksX < blocksY ? blocksX : blocksY;
    std::uint32_t result = 0;
    std::uint32_t bit = 1, shift = 0;
    while (bit < minSide) {
        if (y & bit)
            result |= 1u << (2 * shift);
        if (x & bit)
            result |= 1u << (2 * shift + 1);
        bit <<= 1;
        ++shift;
    }
    const std::uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return result | (rest << (2 * shift));
}

// Modulation weight out of 8 for each pixel of a block, and the punch-through
// flag (alpha forced to 0). In the interpolated 2-bit mode only the stored
// checkerboard pixels are known per block; the others are filled in later
// from their neighbours, which may sit in the next block.
struct PvrtcModulation {
    int weight[4][8];
    bool punch[4][8];
    bool stored[4][8];
    int direction; // interpolated 2-bit mode: 0 all four neighbours, 1 horizontal, 2 vertical
};

void pvrtcDecodeModulation(const PvrtcBlock& block, bool twoBit, PvrtcModulation& m)
{
    static const int kStandard[4] = {0, 3, 5, 8};
    const bool modeFlag = (block.color & 1) != 0;
    std::uint32_t bits = block.modulation;
    std::memset(&m, 0, sizeof(m));
    if (!twoBit) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int v = bits & 3;
                bits >>= 2;
                if (modeFlag) {
                    m.weight[y][x] = v == 0 ? 0 : (v == 3 ? 8 : 4);
                    m.punch[y][x] = v == 2;
                } else {
                    m.weight[y][x] = kStandard[v];
                }
                m.stored[y][x] = true;
            }
        return;
    }
    if (!modeFlag) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                m.weight[y][x] = (bits & 1) ? 8 : 0;
                m.stored[y][x] = true;
                bits >>= 1;
            }
        return;
    }
    // Bits 0 and 20 double as the direction flags; the values they belong to
    // take their high bit in their place.
    if (bits & 1)
        m.direction = (bits & (1u << 20)) ? 2 : 1;
    bits = (bits & ~1u) | ((bits >> 1) & 1u);
    bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x ^ y) & 1) == 0) {
                m.weight[y][x] = kStandard[bits & 3];
                m.stored[y][x] = true;
                bits >>= 2;
            }
}

// Fills the pixels of interpolated 2-bit blocks from their stored
// neighbours, wrapping around the image like the colours do.
void pvrtcInterpolateModulation(std::vector<PvrtcModulation>& blocks, int blocksX, int blocksY)
{
    const int gridW = blocksX * 8, gridH = blocksY * 4;
    auto at = [&](int x, int y) -> const PvrtcModulation& {
        x = (x + gridW) % gridW;
        y = (y + gridH) % gridH;
        return blocks[size_t(y / 4) * blocksX + size_t(x / 8)];
    };
    auto weightAt = [&](int x, int y) {
        const int wx = (x + gridW) % gridW, wy = (y + gridH) % gridH;
        return at(x, y).weight[wy % 4][wx % 8];
    };
    std::vector<PvrtcModulation> filled = blocks;
    for (int y = 0; y < gridH; ++y)
        for (int x = 0; x < gridW; ++x) {
            const PvrtcModulation& m = at(x, y);
            if (m.stored[y % 4][x % 8])
                continue;
            int value;
            if (m.direction == 1)
                value = (weightAt(x - 1, y) + weightAt(x + 1, y) + 1) / 2;
            else if (m.direction == 2)
                value = (weightAt(x, y - 1) + weightAt(x, y + 1) + 1) / 2;
            else
                value = (weightAt(x - 1, y) + weightAt(x + 1, y) + weightAt(x, y - 1) + weightAt(x, y + 1) + 2) / 4;
            filled[size_t(y / 4) * blocksX + size_t(x / 8)].weight[y % 4][x % 8] = value;
        }
    blocks.swap(filled);
}

int pvrtcTo8(int sum, int maxValue, int totalWeight)
{
    const int denominator = maxValue * totalWeight;
    return (sum * 255 + denominator / 2) / denominator;
}

} // namespace

std::uint64_t pvrtcEncodedDataSize(int width, int height, bool do2bitMode)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int blockW = do2bitMode ? 8 : 4;
    std::uint64_t across = static_cast<std::uint64_t>(width / blockW);
    std::uint64_t down = static_cast<std::uint64_t>(height / 4);
    if (across < 2)
        across = 2;
    if (down < 2)
        down = 2;
    return across * down * 8;
}

int PVRTDecompressPVRTC(const void* compressedData, int width, int height, std::uint8_t* outputData, int do2bitMode)
{
    if (!compressedData || !outputData || !pvrtcIsPowerOfTwo(width) || !pvrtcIsPowerOfTwo(height))
        return 0;
    const bool twoBit = do2bitMode != 0;
    const int blockW = twoBit ? 8 : 4;
    const int blocksX = width / blockW < 2 ? 2 : width / blockW;
    const int blocksY = height / 4 < 2 ? 2 : height / 4;
    const auto* bytes = static_cast<const std::uint8_t*>(compressedData);

    std::vector<PvrtcBlock> blocks(static_cast<size_t>(blocksX) * blocksY);
    std::vector<PvrtcColor> colorA(blocks.size()), colorB(blocks.size());
    std::vector<PvrtcModulation> modulation(blocks.size());
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            const std::uint8_t* p = bytes + size_t(pvrtcTwiddle(bx, by, blocksX, blocksY)) * 8;
            PvrtcBlock b;
            b.modulation = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                           (std::uint32_t(p[3]) << 24);
            b.color = std::uint32_t(p[4]) | (std::uint32_t(p[5]) << 8) | (std::uint32_t(p[6]) << 16) |
                      (std::uint32_t(p[7]) << 24);
            const size_t i = size_t(by) * blocksX + bx;
            blocks[i] = b;
            colorA[i] = pvrtcColorA(b.color);
            colorB[i] = pvrtcColorB(b.color);
            pvrtcDecodeModulation(b, twoBit, modulation[i]);
        }
    if (twoBit)
        pvrtcInterpolateModulation(modulation, blocksX, blocksY);

    const int totalWeight = blockW * 4;
    const int gridW = blocksX * blockW, gridH = blocksY * 4;
    for (int y = 0; y < height; ++y) {
        // Colours are anchored at block centres; the image wraps around.
        const int fy = y - 2 + gridH;
        const int by0 = (fy / 4) % blocksY, by1 = (by0 + 1) % blocksY;
        const int v = fy % 4;
        for (int x = 0; x < width; ++x) {
            const int fx = x - blockW / 2 + gridW;
            const int bx0 = (fx / blockW) % blocksX, bx1 = (bx0 + 1) % blocksX;
            const int u = fx % blockW;
            const size_t p = size_t(by0) * blocksX + bx0, q = size_t(by0) * blocksX + bx1;
            const size_t r = size_t(by1) * blocksX + bx0, s = size_t(by1) * blocksX + bx1;
            const int wp = (blockW - u) * (4 - v), wq = u * (4 - v), wr = (blockW - u) * v, ws = u * v;
            auto mix = [&](const std::vector<PvrtcColor>& c, int PvrtcColor::*ch) {
                return c[p].*ch * wp + c[q].*ch * wq + c[r].*ch * wr + c[s].*ch * ws;
            };
            const int a8[4] = {pvrtcTo8(mix(colorA, &PvrtcColor::r), 31, totalWeight),
                               pvrtcTo8(mix(colorA, &PvrtcColor::g), 31, totalWeight),
                               pvrtcTo8(mix(colorA, &PvrtcColor::b), 31, totalWeight),
                               pvrtcTo8(mix(colorA, &PvrtcColor::a), 15, totalWeight)};
            const int b8[4] = {pvrtcTo8(mix(colorB, &PvrtcColor::r), 31, totalWeight),
                               pvrtcTo8(mix(colorB, &PvrtcColor::g), 31, totalWeight),
                               pvrtcTo8(mix(colorB, &PvrtcColor::b), 31, totalWeight),
                               pvrtcTo8(mix(colorB, &PvrtcColor::a), 15, totalWeight)};
            const size_t own = size_t(y / 4) * blocksX + size_t(x / blockW);
            const int w = modulation[own].weight[y % 4][x % blockW];
            std::uint8_t* out = outputData + (size_t(y) * width + x) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<std::uint8_t>((a8[k] * (8 - w) + b8[k] * w + 4) / 8);
            if (modulation[own].punch[y % 4][x % blockW])
                out[3] = 0;
        }
    }
    return static_cast<int>(pvrtcEncodedDataSize(width, height, twoBit));
}

} // namespace e2d
