#pragma once
// A layer filled with a radial gradient computed per pixel by its own
// program: the start colour within expand × radius of the centre, blending to
// the end colour at the radius, transparent beyond. The node's colour and
// opacity play no part. Setters take effect at the next frame. Main thread
// only.

#include "2d/layers/Layer.h"
#include "math/Color4B.h"
#include "math/Color4F.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

namespace e2d {

class LayerRadialGradient : public Layer {
public:
    // Opaque black, radius 0, centre (0, 0), expand 0.
    static LayerRadialGradient* create();
    static LayerRadialGradient* create(const Color4B& startColor, const Color4B& endColor, float radius,
                                       const Vec2& center, float expand);

    ~LayerRadialGradient() override;

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;

    bool initWithColor(const Color4B& startColor, const Color4B& endColor, float radius, const Vec2& center,
                       float expand);

    // The three-byte forms make the colour opaque again.
    void setStartColor(const Color3B& color);
    void setStartColor(const Color4B& color);
    const Color4B& getStartColor() const { return _startColor; }
    Color3B getStartColor3B() const { return Color3B(_startColor.r, _startColor.g, _startColor.b); }
    void setEndColor(const Color3B& color);
    void setEndColor(const Color4B& color);
    const Color4B& getEndColor() const { return _endColor; }
    Color3B getEndColor3B() const { return Color3B(_endColor.r, _endColor.g, _endColor.b); }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t getStartOpacity() const { return _startColor.a; }
    void setEndOpacity(std::uint8_t opacity);
    std::uint8_t getEndOpacity() const { return _endColor.a; }
    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setCenter(const Vec2& center) { _center = center; }
    const Vec2& getCenter() const { return _center; }
    void setExpand(float expand) { _expand = expand; }
    float getExpand() const { return _expand; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    const Color4F& getStartColorForRendering() const { return _startColorRend; }
    const Color4F& getEndColorForRendering() const { return _endColorRend; }

protected:
    LayerRadialGradient() = default;

    void onDraw(const Mat4& transform, std::uint32_t flags);
    static Color4F toRendering(const Color4B& color);

    Color4B _startColor{0, 0, 0, 255};
    Color4F _startColorRend{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _endColor{0, 0, 0, 255};
    Color4F _endColorRend{0.0f, 0.0f, 0.0f, 1.0f};
    Vec2 _center;
    float _radius = 0.0f;
    float _expand = 0.0f;
    Vec2 _vertices[4];
    CustomCommand _customCommand;
    GLint _uniformLocationStartColor = 0;
    GLint _uniformLocationEndColor = 0;
    GLint _uniformLocationCenter = 0;
    GLint _uniformLocationRadius = 0;
    GLint _uniformLocationExpand = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

} // namespace e2d
