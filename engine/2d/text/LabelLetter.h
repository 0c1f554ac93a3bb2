#pragma once
// The sprite a Label hands out for one letter. Its quad lives in the
// label's page batch, so moving, scaling, recolouring or hiding the letter
// rewrites that batched quad instead of drawing anything itself.

#include "2d/sprites/Sprite.h"

namespace e2d {

class LabelLetter : public Sprite {
public:
    static LabelLetter* create();
    // On that texture region, unrotated, and hidden as a sprite: only the
    // batched quad shows it.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect);

    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }
    void draw(Renderer*, const Mat4&, std::uint32_t) override {}
    void updateTransform() override;
    void updateColor() override;
    using Sprite::draw;

protected:
    LabelLetter() = default;

    bool _letterVisible = true;
};

} // namespace e2d
