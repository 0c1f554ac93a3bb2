/*
 * Records an atlas's draw state in init and replays it in execute: shader with its built-in
 * uniforms, texture, blend function, then the quads.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace e2d {

BatchCommand::BatchCommand()
{
    _type = Type::BATCH_COMMAND;
}

void BatchCommand::init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, uint32_t flags)
{
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    // Reads the name now, so a texture the atlas gets later is missed until the next init; no
    // atlas or texture gives 0.
    _textureID = textureAtlas && textureAtlas->getTexture() ? textureAtlas->getTexture()->getName() : 0;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute()
{
    if (_shader) {
        _shader->use();
        _shader->setUniformsForBuiltins(_mv);
    }
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_textureAtlas)
        _textureAtlas->drawQuads();
}

} // namespace e2d
