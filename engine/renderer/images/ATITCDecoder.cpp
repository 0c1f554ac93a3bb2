/*
 * Turns ATC blocks into RGBA pixels by giving the S3TC block walker a colour decoder of its own.
 * atitc_decode picks the alpha decoder from the mode and passes both to decodeBlocks. It takes no
 * input length, so the caller must compare its data with atitcEncodedDataSize beforehand.
 */
#include "renderer/images/ATITCDecoder.h"

#include "renderer/images/S3TCDecoder.h"

namespace e2d {

namespace {

struct AtcColor {
    int c[4];
};

void atcDecodeColor(const std::uint8_t* block, bool opaque, std::uint8_t out[64])
{
    const int alpha = opaque ? 255 : 0;
    const int c0 = block[0] | (block[1] << 8);
    const int c1 = block[2] | (block[3] << 8);
    const AtcColor e0 = {{(c0 & 0x1F) * 8, ((c0 >> 4) & 0x3F) * 4 + ((c0 >> 8) & 3), ((c0 >> 10) & 0x1F) * 8, alpha}};
    const AtcColor e1 = {{(c1 & 0x1F) * 8, ((c1 >> 5) & 0x3F) * 4 + ((c1 >> 9) & 3), ((c1 >> 11) & 0x1F) * 8, alpha}};
    AtcColor colors[4];
    // Bit 15 of the first colour word is a mode flag, not colour: when clear, the two middle
    // palette entries are blends of the endpoints.
    if ((c0 & 0x8000) == 0) {
        colors[0] = e0;
        colors[3] = e1;
        for (int k = 0; k < 3; ++k) {
            // 21/64 approximates 1/3 without a division and rounds down: endpoints 248 and 0 give
            // 496 * 21 >> 6 = 162.
            colors[1].c[k] = (2 * e0.c[k] + e1.c[k]) * 21 >> 6;
            colors[2].c[k] = (e0.c[k] + 2 * e1.c[k]) * 21 >> 6;
        }
        colors[1].c[3] = colors[2].c[3] = alpha;
    } else {
        colors[0] = {{0, 0, 0, 0}};
        for (int k = 0; k < 3; ++k)
            colors[1].c[k] = (e0.c[k] - e1.c[k] / 4) & 0xFF;
        colors[1].c[3] = alpha;
        colors[2] = e0;
        colors[3] = e1;
    }
    // Little-endian, two bits per pixel with pixel 0 lowest, so pixel 5 takes bits 10 and 11.
    const std::uint32_t indices = std::uint32_t(block[4]) | (std::uint32_t(block[5]) << 8) |
                                  (std::uint32_t(block[6]) << 16) | (std::uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i) {
        const AtcColor& c = colors[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 4; ++k)
            out[i * 4 + k] = static_cast<std::uint8_t>(c.c[k]);
    }
}

} // namespace

std::uint64_t atitcEncodedDataSize(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag)
{
    if (pixelsWidth <= 0 || pixelsHeight <= 0)
        return 0;
    const std::uint64_t blockBytes = decodeFlag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
    // Partial blocks at the edges do not count: 10 x 9 in ATC_RGB is 2 * 2 * 8 = 32 bytes.
    return std::uint64_t(pixelsWidth / 4) * std::uint64_t(pixelsHeight / 4) * blockBytes;
}

void atitc_decode(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag)
{
    if (decodeFlag != ATITCDecodeFlag::ATC_RGB && decodeFlag != ATITCDecodeFlag::ATC_EXPLICIT_ALPHA &&
        decodeFlag != ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA)
        return;
    if (pixelsWidth <= 0 || pixelsHeight <= 0)
        return;
    const s3tcdetail::AlphaDecoder decodeAlpha =
        decodeFlag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA       ? &s3tcdetail::decodeExplicitAlpha
        : decodeFlag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA ? &s3tcdetail::decodeInterpolatedAlpha
                                                                : nullptr;
    s3tcdetail::decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, decodeAlpha, atcDecodeColor);
}

} // namespace e2d
