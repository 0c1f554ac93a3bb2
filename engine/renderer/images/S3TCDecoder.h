#pragma once
// DXT1, DXT3 and DXT5 blocks to RGBA8888 pixels.

#include <cstdint>

namespace e2d {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };

// Decodes the whole 4 x 4 blocks of a width x height level (width / 4 blocks
// across, height / 4 down) into rows of width 32-bit pixels (bytes R, G, B, A).
// Pixels outside whole blocks are left as they are; any other mode decodes
// nothing. The caller guarantees s3tcEncodedDataSize bytes of input.
void s3tc_decode(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag);

// Bytes s3tc_decode reads: the whole blocks only.
std::uint64_t s3tcEncodedDataSize(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag);

// Shared with the ATC decoder, whose alpha parts and block layout are the same.
namespace s3tcdetail {
// 16 alpha values of a DXT3 (explicit) alpha part.
void decodeExplicitAlpha(const std::uint8_t* block, std::uint8_t alpha[16]);
// 16 alpha values of a DXT5 (interpolated) alpha part.
void decodeInterpolatedAlpha(const std::uint8_t* block, std::uint8_t alpha[16]);

using AlphaDecoder = void (*)(const std::uint8_t* block, std::uint8_t alpha[16]);
// 16 RGBA pixels of a colour part in block-local order; opaque when the block has no alpha part.
using ColorDecoder = void (*)(const std::uint8_t* block, bool opaque, std::uint8_t out[64]);
// Walks the whole blocks of a level (an 8-byte alpha part unless decodeAlpha is null, then the colour part).
void decodeBlocks(const std::uint8_t* encodeData, std::uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  AlphaDecoder decodeAlpha, ColorDecoder decodeColor);
} // namespace s3tcdetail

} // namespace e2d
