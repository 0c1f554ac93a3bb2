/*
 * Swaps a sprite's image when the key is entered, looking the name up among the cached sprite
 * frames first and using it as a texture name otherwise.
 */
#include "editor-support/studio/timeline/TextureFrame.h"

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"

#include <new>

namespace studio {
namespace timeline {

TextureFrame* TextureFrame::create()
{
    auto* frame = new (std::nothrow) TextureFrame();
    if (frame) {
        frame->autorelease();
    }
    return frame;
}

void TextureFrame::setNode(e2d::Node* node)
{
    Frame::setNode(node);
    // Null for a node that is not a sprite, which makes onEnter do nothing.
    _sprite = dynamic_cast<e2d::Sprite*>(node);
}

void TextureFrame::onEnter(Frame* /*nextFrame*/, int /*currentFrameIndex*/)
{
    if (!_sprite) {
        return;
    }
    const e2d::BlendFunc blendBefore = _sprite->getBlendFunc();
    e2d::SpriteFrame* spriteFrame = e2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(_textureName);
    if (spriteFrame) {
        _sprite->setSpriteFrame(spriteFrame);
    } else {
        _sprite->setTexture(_textureName);
    }
    // A new texture may bring its own default blending; the key changes only
    // the image.
    if (_sprite->getBlendFunc() != blendBefore) {
        _sprite->setBlendFunc(blendBefore);
    }
}

// The sprite pointer is not copied here; the clone finds its own sprite when setNode is called on
// it.
Frame* TextureFrame::clone() const
{
    TextureFrame* frame = TextureFrame::create();
    if (frame) {
        frame->setTextureName(_textureName);
        frame->copyFrameProperties(this);
    }
    return frame;
}

} // namespace timeline
} // namespace studio
