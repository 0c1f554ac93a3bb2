/*
 * Draws a quad of the layer's size with a dedicated shader program that receives the gradient as
 * uniforms. Colours are kept twice, as bytes for the getters and as floats for the uniforms, and
 * each colour or opacity setter updates both. initWithColor looks up the program and its uniform
 * locations, draw queues a custom command, and onDraw later issues the GL calls when the renderer
 * runs that command. The parameters are read only in onDraw, so a change needs no recomputation.
 */
#include "2d/layers/LayerRadialGradient.h"

#include "2d/core/Director.h"
#include "base/GLCalls.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

#include <new>

namespace e2d {

LayerRadialGradient* LayerRadialGradient::create()
{
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), 0.0f, Vec2(0.0f, 0.0f), 0.0f);
}

LayerRadialGradient* LayerRadialGradient::create(const Color4B& startColor, const Color4B& endColor, float radius,
                                                 const Vec2& center, float expand)
{
    auto* layer = new (std::nothrow) LayerRadialGradient();
    if (!layer)
        return nullptr;
    layer->initWithColor(startColor, endColor, radius, center, expand);
    layer->autorelease();
    return layer;
}

LayerRadialGradient::~LayerRadialGradient() = default;

Color4F LayerRadialGradient::toRendering(const Color4B& color)
{
    // Maps bytes 0..255 to 0..1, so 128 becomes about 0.502; alpha is not multiplied into the
    // colour.
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

bool LayerRadialGradient::initWithColor(const Color4B& startColor, const Color4B& endColor, float radius,
                                        const Vec2& center, float expand)
{
    for (Vec2& vertex : _vertices)
        vertex = Vec2(0.0f, 0.0f);
    // Goes through this class's override, which also replaces the zeroed corners with a quad of
    // the window's size.
    setContentSize(Director::getInstance()->getWinSize());
    _startColor = startColor;
    _startColorRend = toRendering(startColor);
    _endColor = endColor;
    _endColorRend = toRendering(endColor);
    _expand = expand;
    _radius = radius;
    _center = center;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLayerRadialGradient"));
    // The program state must be set first, since the locations belong to that program. Without a
    // program they keep their initial 0, and onDraw returns before using them.
    if (GLProgram* program = getGLProgram()) {
        _uniformLocationStartColor = program->getUniformLocation("u_startColor");
        _uniformLocationEndColor = program->getUniformLocation("u_endColor");
        _uniformLocationExpand = program->getUniformLocation("u_expand");
        _uniformLocationRadius = program->getUniformLocation("u_radius");
        _uniformLocationCenter = program->getUniformLocation("u_center");
    }
    return true;
}

void LayerRadialGradient::setContentSize(const Size& size)
{
    // The quad has to follow the content size, because onDraw takes its corners straight from
    // _vertices.
    stretchQuad(_vertices, size);
    Layer::setContentSize(size);
}

void LayerRadialGradient::setStartColor(const Color3B& color)
{
    setStartColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setStartColor(const Color4B& color)
{
    _startColor = color;
    _startColorRend = toRendering(color);
}

void LayerRadialGradient::setEndColor(const Color3B& color)
{
    setEndColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setEndColor(const Color4B& color)
{
    _endColor = color;
    _endColorRend = toRendering(color);
}

void LayerRadialGradient::setStartOpacity(std::uint8_t opacity)
{
    // Only alpha changes, in both copies, so the getters and the drawn colour stay in step.
    _startColor.a = opacity;
    _startColorRend.a = opacity / 255.0f;
}

void LayerRadialGradient::setEndOpacity(std::uint8_t opacity)
{
    _endColor.a = opacity;
    _endColorRend.a = opacity / 255.0f;
}

void LayerRadialGradient::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform is captured by value because the callback runs after draw has returned. The
    // command and the captured this belong to the layer, so the layer must stay alive until the
    // renderer has run it.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);
}

void LayerRadialGradient::onDraw(const Mat4& transform, std::uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    // Uniform calls act on the program in use, so this has to come before them.
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith4f(_uniformLocationStartColor, _startColorRend.r, _startColorRend.g,
                                      _startColorRend.b, _startColorRend.a);
    program->setUniformLocationWith4f(_uniformLocationEndColor, _endColorRend.r, _endColorRend.g, _endColorRend.b,
                                      _endColorRend.a);
    program->setUniformLocationWith2f(_uniformLocationCenter, _center.x, _center.y);
    program->setUniformLocationWith1f(_uniformLocationRadius, _radius);
    program->setUniformLocationWith1f(_uniformLocationExpand, _expand);

    // With no vertex array object and no array buffer bound, GL reads _vertices as a client memory
    // address; with a buffer bound, the same pointer would be taken as an offset into it.
    GL::bindVAO(0);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // These GL calls are issued directly, so the batch and its four vertices are added to the
    // renderer's statistics by hand.
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace e2d
