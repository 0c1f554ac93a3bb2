#pragma once
// Drawn nodes that carry a texture as well as a blend function.

#include "2d/BlendProtocol.h"

namespace e2d {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace e2d
