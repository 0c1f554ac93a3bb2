/*
 * Carries the parameters of one primitive draw from the time it is queued until it is executed.
 */
#pragma once
// Draws a Primitive (buffers in GL) with a program state; never batched.

#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

namespace e2d {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override = default;

    // The pointers are stored without being retained, so the program state and primitive must stay
    // alive until execute has run.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);
    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    // Blending is off until init supplies the factors.
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

} // namespace e2d
