/*
 * Holds what one atlas draw needs between init, which fills it, and execute, which issues it.
 */
#pragma once
// Draws a whole TextureAtlas with one draw call.

#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

namespace e2d {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override = default;

    void init(float globalZOrder, GLProgram* shader, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);
    void execute();

protected:
    GLuint _textureID = 0;
    // Borrowed, like _textureAtlas: the command never deletes either, so both must still exist
    // when execute runs.
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

} // namespace e2d
