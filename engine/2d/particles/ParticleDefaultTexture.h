#pragma once
// The texture every particle preset starts with: a small white disc whose
// alpha falls off towards the rim, decoded once from bytes held inside the
// program and shared through the director's texture cache.

#include <cstddef>

namespace e2d {

class Texture2D;

class ParticleDefaultTexture {
public:
    // The key the texture is cached under.
    static const char* const kCacheKey;

    // The cached texture, decoding the embedded image on first use; null
    // when there is no texture cache or the image does not decode.
    static Texture2D* get();
    // The embedded PNG bytes.
    static const unsigned char* pngData();
    static std::size_t pngSize();
};

} // namespace e2d
