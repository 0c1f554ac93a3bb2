#pragma once
// ATC (RGB, explicit alpha, interpolated alpha) blocks to RGBA8888 pixels.

#include <cstdint>

namespace e2d {

enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Same walk and output layout as s3tc_decode: whole 4 x 4 blocks only, rows of
// width pixels of bytes R, G, B, A; any other mode decodes nothing.
void atitc_decode(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag);

std::uint64_t atitcEncodedDataSize(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag);

} // namespace e2d
