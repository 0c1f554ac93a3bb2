#pragma once
// PVRTC version 1 (2 and 4 bits per pixel) levels to RGBA8888 pixels.

#include <cstdint>

namespace e2d {

// Decodes a whole level of width x height pixels (both powers of two) into
// width x height x 4 bytes (R, G, B, A, top row first). Blocks are 4 x 4
// pixels (8 x 4 in 2-bit mode), 8 bytes each, in Morton order over a grid of
// at least 2 x 2 blocks; the caller guarantees pvrtcEncodedDataSize bytes of
// input. Returns the number of input bytes used, or 0 when the size is not
// decodable (nothing written).
int PVRTDecompressPVRTC(const void* compressedData, int width, int height, std::uint8_t* outputData, int do2bitMode);

std::uint64_t pvrtcEncodedDataSize(int width, int height, bool do2bitMode);

} // namespace e2d
