#include "renderer/RenderQueue.h"

#include "base/GLCalls.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

#include <algorithm>

namespace e2d {

ssize_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& q : _commands)
        total += q.size();
    return static_cast<ssize_t>(total);
}

namespace {

// Most frames queue long runs in order already; a stable sort of a sorted
// range changes nothing, so one scan saves the merge passes.
template <typename Less> void renderQueueStableSort(std::vector<RenderQueue::Entry>& commands, Less less)
{
    if (!std::is_sorted(commands.begin(), commands.end(), less))
        std::stable_sort(commands.begin(), commands.end(), less);
}

} // namespace

void RenderQueue::sort()
{
    renderQueueStableSort(_commands[TRANSPARENT_3D], [](const Entry& a, const Entry& b) { return a.key > b.key; });
    auto byGlobalOrder = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    renderQueueStableSort(_commands[GLOBALZ_NEG], byGlobalOrder);
    renderQueueStableSort(_commands[GLOBALZ_POS], byGlobalOrder);
}

void RenderQueue::clear()
{
    for (auto& q : _commands)
        q.clear();
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glc::isEnabled(GL_DEPTH_TEST) != GL_FALSE;
    _isCullEnabled = glc::isEnabled(GL_CULL_FACE) != GL_FALSE;
    glc::getBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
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
