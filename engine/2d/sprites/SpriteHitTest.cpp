// The pixel hit test: renders the sprite's texture rectangle off screen and
// reads back the pixel under the point, so touches on transparent parts
// pass through.

#include "2d/core/Director.h"
#include "2d/draw/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <cmath>

namespace e2d {

bool Sprite::hitTest(const Vec2& worldPoint)
{
    if (!isVisible())
        return false;
    const Vec2 p = convertToNodeSpace(worldPoint);
    if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p))
        return false;
    if (!_texture)
        return false;

    // Where the point falls inside the drawn texture rectangle, as fractions
    // from its bottom-left; trimmed margins around it are transparent.
    float fx = 0.0f;
    float fy = 0.0f;
    if (_renderMode == DrawMode::QUAD) {
        const float x1 = std::fmin(_quad.bl.vertices.x, _quad.br.vertices.x);
        const float x2 = std::fmax(_quad.bl.vertices.x, _quad.br.vertices.x);
        const float y1 = std::fmin(_quad.bl.vertices.y, _quad.tl.vertices.y);
        const float y2 = std::fmax(_quad.bl.vertices.y, _quad.tl.vertices.y);
        if (!(x2 > x1) || !(y2 > y1) || p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2)
            return false;
        fx = (p.x - x1) / (x2 - x1);
        fy = (p.y - y1) / (y2 - y1);
    } else {
        if (!(_contentSize.width > 0) || !(_contentSize.height > 0))
            return false;
        fx = p.x / _contentSize.width;
        fy = p.y / _contentSize.height;
    }
    // The probe is drawn unflipped; test the pixel the user sees there.
    if (_flippedX)
        fx = 1.0f - fx;
    if (_flippedY)
        fy = 1.0f - fy;

    Texture2D* alpha = _texture->getAlphaTexture();
    // Upright and unflipped, whatever the frame's storage in its sheet.
    Sprite* probe = Sprite::createWithTexture(alpha ? alpha : _texture, _rect, _rectRotated);
    if (!probe)
        return false;
    probe->setAnchorPoint(Vec2::ZERO);
    const int w = static_cast<int>(probe->getContentSize().width);
    const int h = static_cast<int>(probe->getContentSize().height);
    RenderTexture* target = RenderTexture::create(w, h, Texture2D::PixelFormat::RGBA8888);
    if (!target)
        return false;
    target->begin();
    probe->visit();
    target->end();
    Director::getInstance()->getRenderer()->render();
    Image* image = target->newImage(false);
    if (!image)
        return false;
    bool hit = false;
    const int iw = image->getWidth();
    const int ih = image->getHeight();
    if (iw > 0 && ih > 0 && image->getData()) {
        int ix = static_cast<int>(fx * static_cast<float>(iw));
        int iy = static_cast<int>(fy * static_cast<float>(ih));
        // The right and top edges belong to the last column and row.
        ix = ix >= iw ? iw - 1 : (ix < 0 ? 0 : ix);
        iy = iy >= ih ? ih - 1 : (iy < 0 ? 0 : iy);
        const unsigned char* px = image->getData() + (static_cast<std::size_t>(iy) * iw + ix) * 4;
        hit = alpha ? (px[0] != 0 || px[1] != 0 || px[2] != 0) : px[3] > 180;
    }
    image->release();
    return hit;
}

} // namespace e2d
