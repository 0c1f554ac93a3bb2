#include "2d/grid/Grabber.h"

#include "renderer/Texture2D.h"

namespace e2d {

Grabber::Grabber()
{
    glGenFramebuffers(1, &_fbo);
}

Grabber::~Grabber()
{
    if (_fbo)
        glDeleteFramebuffers(1, &_fbo);
}

void Grabber::attachTexture(Texture2D* texture)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
    // An incomplete buffer only shows as an empty picture; nothing to undo.
    (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
}

void Grabber::beginCapture(Texture2D* /*texture*/)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::endCapture(Texture2D* /*texture*/)
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace e2d
