#include "renderer/RenderQueue.h"

#include "renderer/GLCalls.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

#include <algorithm>

namespace e2d {

void RenderQueue::push_back(RenderCommand* command)
{
    const float z = command->getGlobalOrder();
    if (z < 0)
        _commands[GLOBALZ_NEG].push_back(command);
    else if (z > 0)
        _commands[GLOBALZ_POS].push_back(command);
    else if (command->is3D())
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    else
        _commands[GLOBALZ_ZERO].push_back(command);
}

ssize_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& q : _commands)
        total += q.size();
    return static_cast<ssize_t>(total);
}

void RenderQueue::sort()
{
    std::stable_sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
                     [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
    auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::stable_sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::stable_sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear()
{
    for (auto& q : _commands)
        q.clear();
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) != GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState()
{
    RenderState::StateBlock* d = RenderState::StateBlock::defaultState;
    if (_isCullEnabled)
        glc::enable(GL_CULL_FACE);
    else
        glc::disable(GL_CULL_FACE);
    if (_isDepthEnabled)
        glc::enable(GL_DEPTH_TEST);
    else
        glc::disable(GL_DEPTH_TEST);
    glc::depthMask(_isDepthWrite);
    if (d) {
        d->setCullFace(_isCullEnabled);
        d->setDepthTest(_isDepthEnabled);
        d->setDepthWrite(_isDepthWrite != GL_FALSE);
    }
}

} // namespace e2d
