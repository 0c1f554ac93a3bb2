#pragma once
// A sprite that can draw a coloured outline around the opaque part of its
// image, also for textures whose alpha lives in a separate alpha texture.
// The three programs are compiled once per process and shared; each sprite
// holds its own program states, each made the first time it is asked for
// (most sprites of a crowd never draw an outline nor a separate alpha).
// Main thread only.

#include "2d/sprites/Sprite.h"

namespace e2d {

class GLProgram;
class GLProgramState;

class SpriteEffectShader : public Sprite {
public:
    static SpriteEffectShader* create();

    SpriteEffectShader() = default;
    ~SpriteEffectShader() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    // Yellow, green, blue and red have outline colours of their own; any
    // other colour keeps the one set before.
    void switchOutline(bool on, const Color3B& color = Color3B(255, 0, 0));

    bool isOutlineOn() const { return _outline; }
    // The state the next draw uses (tests).
    GLProgramState* chooseProgramState() const;
    // Null before init, or when its program does not compile.
    GLProgramState* getOutlineState() const;
    GLProgramState* getAlphaOutlineState() const;
    GLProgramState* getAlphaState() const;

private:
    void releaseStates();

    bool _outline = false;
    bool _initialised = false;
    mutable GLProgramState* _outlineState = nullptr;
    mutable GLProgramState* _alphaOutlineState = nullptr;
    mutable GLProgramState* _alphaState = nullptr;
};

} // namespace e2d
