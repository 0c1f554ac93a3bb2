/*
 * Records what a single primitive needs for drawing in init, then sets texture, blending and
 * program and draws it in execute. The draw is added to the renderer's statistics when there is a
 * renderer.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

namespace e2d {

PrimitiveCommand::PrimitiveCommand()
{
    _type = Type::PRIMITIVE_COMMAND;
}

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);
    _primitive = primitive;
    _mv = mv;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
}

void PrimitiveCommand::execute() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(_mv);
    // Texture, blending and program are already set at this point, so a command without a
    // primitive still changes GL state but counts no draw.
    if (!_primitive)
        return;
    _primitive->draw();
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<ssize_t>(_primitive->getCount()));
    }
}

} // namespace e2d
