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
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _letterVisible ? _displayedOpacity : 0);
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
        const Mat4& m = getNodeToParentTransform();
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float z = _positionZ;
        auto corner = [&m, z](float x, float y) {
            return Vec3(m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        if (_textureAtlas && _atlasIndex >= 0 && _atlasIndex < _textureAtlas->getTotalQuads())
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

} // namespace e2d
