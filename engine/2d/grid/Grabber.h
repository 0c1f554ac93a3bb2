#pragma once
// An off-screen frame buffer that a grid draws its node's picture into: the
// grid's texture is its colour attachment. Captures bracket the drawing and
// restore the frame buffer and clear colour that were current before.
// Main thread only (GL).

#include "base/Ref.h"

#include <GLES2/gl2.h>

namespace e2d {

class Texture2D;

class Grabber : public Ref {
public:
    Grabber();
    ~Grabber() override;

    void attachTexture(Texture2D* texture);
    void beginCapture(Texture2D* texture);
    void endCapture(Texture2D* texture);

    GLuint getFBO() const { return _fbo; }

private:
    GLuint _fbo = 0;
    GLint _oldFBO = 0;
    GLfloat _oldClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace e2d
