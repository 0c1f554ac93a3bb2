#pragma once
// ETC1 blocks (8 bytes, 4 x 4 RGB pixels) to RGB888 or RGB565 pixels, and the
// 16-byte PKM header that carries them.

#include <cstdint>

namespace e2d {

// Decodes the blocks of a width x height image (encoded as width and height
// rounded up to multiples of 4, blocks in row-major order). Pixel (x, y) goes
// to out + y * stride + x * pixelSize; only the visible pixels are written.
// pixelSize 3 gives R, G, B; 2 gives RGB565 (low byte first). Returns 0, or -1
// for another pixel size (nothing written). The caller guarantees
// etc1EncodedDataSize(width, height) bytes of input.
int etc1_decode_image(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                      std::uint32_t pixelSize, std::uint32_t stride);

// Input bytes that etc1_decode_image reads for an image of this size.
std::uint64_t etc1EncodedDataSize(std::uint32_t width, std::uint32_t height);

class Etc1Decoder {
public:
    static constexpr int PKM_HEADER_SIZE = 16;
    // "PKM " version "10", format 0, and encoded sizes at most 3 above the real ones.
    static bool isValidPkm(const std::uint8_t* header);
    static std::uint32_t getPkmWidth(const std::uint8_t* header);
    static std::uint32_t getPkmHeight(const std::uint8_t* header);
    static std::uint32_t getPkmEncodedWidth(const std::uint8_t* header);
    static std::uint32_t getPkmEncodedHeight(const std::uint8_t* header);
};

} // namespace e2d
