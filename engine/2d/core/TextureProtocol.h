#pragma once
// Implemented by drawn nodes that show one texture with a blend pair.

#include "2d/core/BlendProtocol.h"

namespace e2d {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace e2d
