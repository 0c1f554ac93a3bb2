#pragma once
// One draw of a technique: a program state (program, uniform values,
// textures) and the pass's own fixed-function settings. Binding a pass
// applies the program and the settings of the whole chain material ->
// technique -> pass; unbinding puts every changed setting back.

#include "renderer/RenderState.h"

#include <cstdint>

namespace e2d {

class GLProgramState;
class Technique;

class Pass : public RenderState {
public:
    static Pass* create(Technique* technique);
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Retains the new state, releases the old; marks the hash dirty.
    void setGLProgramState(GLProgramState* programState);

    Technique* getTechnique() const;

    // The program state is copied, so the clone's uniforms change alone.
    Pass* clone() const;

    // A pass without a program state (its shader namespace named no files)
    // applies its settings only.
    void bind(const Mat4& modelView);
    void unbind();

    // Program name ^ texture name (all bits when none) ^ the block's hash.
    uint32_t getHash();

protected:
    Pass() = default;
    ~Pass() override;

    GLProgramState* _glProgramState = nullptr;
};

} // namespace e2d
