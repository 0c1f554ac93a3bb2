/*
 * Holds one program state for a draw and applies it together with the render settings inherited
 * from its parents. The factories return autoreleased passes, and the program state is retained
 * from setGLProgramState until it is replaced or the pass dies. bind and unbind are meant to
 * enclose the draw call.
 */
#include "renderer/Pass.h"

#include "base/RefMaking.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {

Pass* Pass::create(Technique* technique)
{
    auto* pass = new (std::nothrow) Pass();
    if (!pass)
        return nullptr;
    pass->setParent(technique);
    pass->autorelease();
    return pass;
}

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* programState)
{
    Pass* pass = create(technique);
    if (pass)
        pass->setGLProgramState(programState);
    return pass;
}

Pass::~Pass()
{
    if (_glProgramState)
        _glProgramState->release();
}

void Pass::setGLProgramState(GLProgramState* programState)
{
    // Setting the state already held ends here, so the cached hash stays valid.
    if (!assignRetained(_glProgramState, programState))
        return;
    _hashDirty = true;
}

Technique* Pass::getTechnique() const
{
    return static_cast<Technique*>(_parent);
}

Pass* Pass::clone() const
{
    auto* pass = new (std::nothrow) Pass();
    if (!pass)
        return nullptr;
    copyTo(pass);
    if (_glProgramState)
        pass->setGLProgramState(_glProgramState->clone());
    pass->autorelease();
    return pass;
}

void Pass::bind(const Mat4& modelView)
{
    if (_glProgramState) {
        _glProgramState->applyGLProgram(modelView);
        _glProgramState->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind()
{
    RenderState::StateBlock::restoreDefaults(0);
}

uint32_t Pass::getHash()
{
    // The hash is cached until the program state or the state block changes. Program 5 with
    // texture 3 and no block gives 5 ^ 3 = 6.
    if (_hashDirty || (_state && _state->isDirty())) {
        const GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr;
        const uint32_t programName = program ? program->getProgram() : 0;
        const uint32_t textureName = _texture ? _texture->getName() : 0xFFFFFFFFu;
        _hash = programName ^ textureName ^ (_state ? _state->getHash() : 0);
        _hashDirty = false;
    }
    return _hash;
}

} // namespace e2d
