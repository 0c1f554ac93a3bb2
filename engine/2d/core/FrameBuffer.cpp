#include "2d/core/FrameBuffer.h"

#include "base/GLCalls.h"
#include "platform/GLView.h"

#include <set>

namespace e2d {
namespace experimental {

namespace {

std::set<FrameBuffer*>& framebufferRegistry()
{
    static std::set<FrameBuffer*> registry;
    return registry;
}

FrameBuffer* s_defaultFBO = nullptr;
bool s_defaultFBOMade = false;

} // namespace

FrameBuffer::FrameBuffer()
{
    framebufferRegistry().insert(this);
}

FrameBuffer::~FrameBuffer()
{
    if (_colorTarget)
        _colorTarget->release();
    if (_depthStencilTarget)
        _depthStencilTarget->release();
    // The default frame buffer's name belongs to the surface.
    if (!_isDefault && _fbo)
        glc::deleteFramebuffers(1, &_fbo);
    framebufferRegistry().erase(this);
    if (s_defaultFBO == this) {
        s_defaultFBO = nullptr;
        s_defaultFBOMade = false;
    }
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view)
{
    if (s_defaultFBOMade)
        return s_defaultFBO;
    s_defaultFBOMade = true;
    if (!view) {
        s_defaultFBO = nullptr;
        return nullptr;
    }
    auto* fbo = new FrameBuffer();
    GLint bound = 0;
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    fbo->_fbo = static_cast<GLuint>(bound);
    fbo->_isDefault = true;
    Size frame = view->getFrameSize();
    fbo->_width = static_cast<std::uint32_t>(frame.width);
    fbo->_height = static_cast<std::uint32_t>(frame.height);
    fbo->autorelease();
    s_defaultFBO = fbo;
    return fbo;
}

void FrameBuffer::clearAllFBOs(FrameBuffer* except)
{
    std::set<FrameBuffer*>& registry = framebufferRegistry();
    if (registry.size() == 1 && *registry.begin() == except)
        return;
    // A copy: nothing here should add or remove, but the registry is global.
    std::set<FrameBuffer*> all = registry;
    for (FrameBuffer* fbo : all)
        if (fbo != except)
            fbo->clearFBO();
}

void FrameBuffer::applyFBO()
{
    GLint bound = 0;
    glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    _previousFBO = static_cast<GLuint>(bound);
    glc::bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // Attaching targets would happen here; nothing in the program sets any.
    _bindingDirty = false;
}

void FrameBuffer::restoreFBO()
{
    glc::bindFramebuffer(GL_FRAMEBUFFER, _previousFBO);
}

void FrameBuffer::clearFBO()
{
    applyFBO();
    glc::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glc::clearDepthf(_clearDepth);
    glc::clearStencil(_clearStencil);
    // The surface's depth and stencil fill waits for the first draw that
    // tests either: most frames never do.
    if (_isDefault)
        glc::clearHoldingDepthStencil(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    else
        glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

} // namespace experimental
} // namespace e2d
