/*
 * Keeps one letter's quad in step with the sprite's state. Colour or visibility changes go through
 * updateColor and position changes through updateTransform; both edit _quad and copy it into the
 * atlas slot at _atlasIndex. A letter without an atlas or a valid slot is left out of the batch.
 */
#include "2d/text/LabelLetter.h"

#include "renderer/TextureAtlas.h"

namespace e2d {

LabelLetter* LabelLetter::create()
{
    auto* letter = new LabelLetter();
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* letter = new LabelLetter();
    if (!letter->initWithTexture(texture, rect, false)) {
        delete letter;
        return nullptr;
    }
    // The qualified call hides the sprite itself and leaves _letterVisible true; the override
    // would blank the batched quad instead.
    letter->Sprite::setVisible(false);
    letter->autorelease();
    return letter;
}

void LabelLetter::setVisible(bool visible)
{
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateColor()
{
    if (!_textureAtlas)
        return;
    // Hiding is done with alpha 0, so the quad keeps its slot.
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _letterVisible ? _displayedOpacity : 0);
    // Premultiplied colour: red 200 at alpha 128 becomes 200 * 128 / 255, cut to 100.
    if (_opacityModifyRGB) {
        color.r = static_cast<std::uint8_t>(color.r * color.a / 255.0f);
        color.g = static_cast<std::uint8_t>(color.g * color.a / 255.0f);
        color.b = static_cast<std::uint8_t>(color.b * color.a / 255.0f);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    if (_atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
        _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

void LabelLetter::updateTransform()
{
    if (isDirty()) {
        placeQuadCorners(getNodeToParentTransform());
        if (_textureAtlas && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        // Cleared after the quad is written, so an unmoved letter skips this block next time.
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

} // namespace e2d
