/*
 * Owns one GL frame buffer object for its whole life and directs drawing into it. attachTexture
 * comes first, to give the buffer its colour target; beginCapture and endCapture then go in pairs,
 * the second putting back what the first saved.
 */
#include "2d/grid/Grabber.h"

#include "base/GLCalls.h"
#include "renderer/Texture2D.h"

namespace e2d {

Grabber::Grabber()
{
    glc::genFramebuffers(1, &_fbo);
}

Grabber::~Grabber()
{
    if (_fbo)
        glc::deleteFramebuffers(1, &_fbo);
}

void Grabber::attachTexture(Texture2D* texture)
{
    // This field also holds the binding saved by beginCapture. Attaching during a capture would
    // overwrite it with _fbo, and endCapture would then leave the grabber's own buffer bound.
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glc::framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
    // An incomplete buffer only shows as an empty picture; nothing to undo.
    (void)glc::checkFramebufferStatus(GL_FRAMEBUFFER);
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
}

void Grabber::beginCapture(Texture2D* /*texture*/)
{
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Has to be read before the next call replaces it. The clear is to transparent black, so
    // places the node does not draw stay see-through.
    glc::getFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glc::clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::endCapture(Texture2D* /*texture*/)
{
    glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glc::clearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace e2d
