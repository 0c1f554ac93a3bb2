#pragma once
// A layer filled with one colour: the node's displayed colour and opacity,
// so both cascade from the parents like any node's. Drawn by one custom
// command as a four-vertex triangle strip whose corners are transformed on
// the CPU at queue time, which is why it uses the program without a
// model-view step ("ShaderPositionColor_noMVP"). Main thread only.

#include "2d/core/BlendProtocol.h"
#include "2d/layers/Layer.h"
#include "math/Color4B.h"
#include "math/Color4F.h"
#include "renderer/CustomCommand.h"

namespace e2d {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black of the window's size.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    ~LayerColor() override;

    // "<LayerColor | Tag = %d>"
    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    bool init() override;
    void updateColor() override;

    // Sized to the window.
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Corners in node space, triangle-strip order: (0,0), (w,0), (0,h), (w,h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners after the model-view transform of the last queue.
    const Vec3* getTransformedVertices() const { return _noMVPVertices; }

protected:
    LayerColor() = default;

    void onDraw(const Mat4& transform, std::uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

} // namespace e2d
