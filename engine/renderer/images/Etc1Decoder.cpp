/*
 * Unpacks ETC1 blocks in software and reads the PKM header that precedes them. etc1_decode_image
 * walks the blocks row by row, has etc1DecodeBlock expand each into a 48-byte RGB scratch array,
 * then copies the visible part out as RGB888 or RGB565. The PKM functions read fixed big-endian
 * fields, so the caller must supply a full 16-byte header.
 */
#include "renderer/images/Etc1Decoder.h"

#include <cstring>

namespace e2d {

namespace {

// Intensity modifiers of the eight codeword tables: {small, large}; the pixel
// index selects +small, +large, -small, -large.
const int kEtc1Modifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline int etc1Clamp(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
inline int etc1Extend4(int v)
{
    return (v << 4) | v;
}
inline int etc1Extend5(int v)
{
    // Repeating the top bits in the low ones stretches the range to its ends: 31 becomes 255 and 0
    // stays 0.
    return (v << 3) | (v >> 2);
}
inline int etc1Signed3(int v)
{
    // Three-bit two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
    return v >= 4 ? v - 8 : v;
}

std::uint16_t etc1ReadBigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Decodes one block into 16 RGB triples, pixel (x, y) at [(y * 4 + x) * 3].
void etc1DecodeBlock(const std::uint8_t* block, std::uint8_t rgb[48])
{
    int base[2][3];
    const bool differential = (block[3] & 2) != 0;
    const bool flip = (block[3] & 1) != 0;
    for (int c = 0; c < 3; ++c) {
        const int byte = block[c];
        if (differential) {
            const int b1 = byte >> 3;
            // The second colour is a small signed step from the first: byte 0x87 gives 16 and 16 -
            // 1 = 15, which extend to 132 and 123. The mask keeps the sum in five bits.
            const int b2 = (b1 + etc1Signed3(byte & 7)) & 0x1F;
            base[0][c] = etc1Extend5(b1);
            base[1][c] = etc1Extend5(b2);
        } else {
            base[0][c] = etc1Extend4(byte >> 4);
            base[1][c] = etc1Extend4(byte & 0xF);
        }
    }
    const int table[2] = {(block[3] >> 5) & 7, (block[3] >> 2) & 7};
    // Each pixel's index is split over two 16-bit planes, its high bit here and its low bit in the
    // next word.
    const std::uint32_t msb = etc1ReadBigEndian16(block + 4);
    const std::uint32_t lsb = etc1ReadBigEndian16(block + 6);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Index bits run down the columns while the output runs along rows: pixel (1, 2) uses
            // bit 6 but lands in triple 9.
            const int bit = x * 4 + y;
            const int index = static_cast<int>((((msb >> bit) & 1) << 1) | ((lsb >> bit) & 1));
            // With flip the halves are top and bottom, otherwise left and right; each has its own
            // base colour and modifier table.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int* m = kEtc1Modifiers[table[sub]];
            const int delta = (index & 1 ? m[1] : m[0]) * (index & 2 ? -1 : 1);
            std::uint8_t* px = rgb + (y * 4 + x) * 3;
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>(etc1Clamp(base[sub][c] + delta));
        }
    }
}

} // namespace

std::uint64_t etc1EncodedDataSize(std::uint32_t width, std::uint32_t height)
{
    // Widened before adding 3 so the rounding cannot wrap; 10 x 5 gives 3 * 2 * 8 = 48 bytes.
    return ((std::uint64_t(width) + 3) / 4) * ((std::uint64_t(height) + 3) / 4) * 8;
}

int etc1_decode_image(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                      std::uint32_t pixelSize, std::uint32_t stride)
{
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    const std::uint32_t blocksAcross = (width + 3) / 4;
    const std::uint32_t blocksDown = (height + 3) / 4;
    std::uint8_t rgb[48];
    for (std::uint32_t by = 0; by < blocksDown; ++by) {
        for (std::uint32_t bx = 0; bx < blocksAcross; ++bx) {
            etc1DecodeBlock(in, rgb);
            in += 8;
            // Edge blocks are stored whole but cropped here: height 5 leaves 1 row for the second
            // block row. The loop bounds keep the subtraction above zero.
            const std::uint32_t yEnd = height - by * 4 < 4 ? height - by * 4 : 4;
            const std::uint32_t xEnd = width - bx * 4 < 4 ? width - bx * 4 : 4;
            for (std::uint32_t y = 0; y < yEnd; ++y) {
                std::uint8_t* row = out + std::uint64_t(by * 4 + y) * stride + std::uint64_t(bx * 4) * pixelSize;
                for (std::uint32_t x = 0; x < xEnd; ++x) {
                    const std::uint8_t* p = rgb + (y * 4 + x) * 3;
                    std::uint8_t* q = row + x * pixelSize;
                    if (pixelSize == 3) {
                        q[0] = p[0];
                        q[1] = p[1];
                        q[2] = p[2];
                    } else {
                        // The cast drops green's upper three bits, which go into the second byte;
                        // (255, 128, 0) is stored as 0x00, 0xFC.
                        q[0] = static_cast<std::uint8_t>(((p[1] >> 2) << 5) | (p[2] >> 3));
                        q[1] = static_cast<std::uint8_t>((p[0] & 0xF8) | (p[1] >> 5));
                    }
                }
            }
        }
    }
    return 0;
}

bool Etc1Decoder::isValidPkm(const std::uint8_t* header)
{
    if (!header || std::memcmp(header, "PKM 10", 6) != 0)
        return false;
    if (etc1ReadBigEndian16(header + 6) != 0)
        return false;
    const std::uint32_t ew = getPkmEncodedWidth(header), eh = getPkmEncodedHeight(header);
    const std::uint32_t w = getPkmWidth(header), h = getPkmHeight(header);
    // The >= tests come first because the unsigned differences would wrap if the real size were
    // larger.
    return ew >= w && ew - w < 4 && eh >= h && eh - h < 4;
}

std::uint32_t Etc1Decoder::getPkmEncodedWidth(const std::uint8_t* header)
{
    return etc1ReadBigEndian16(header + 8);
}
std::uint32_t Etc1Decoder::getPkmEncodedHeight(const std::uint8_t* header)
{
    return etc1ReadBigEndian16(header + 10);
}
std::uint32_t Etc1Decoder::getPkmWidth(const std::uint8_t* header)
{
    return etc1ReadBigEndian16(header + 12);
}
std::uint32_t Etc1Decoder::getPkmHeight(const std::uint8_t* header)
{
    return etc1ReadBigEndian16(header + 14);
}

} // namespace e2d
