/*
 * Files commands into sub-queues, sorts the groups whose order depends on a key, and turns 2D
 * triangles at global order 0 into runs over a shared vertex store. Filing triangles first settles
 * the command filed before them, because its skip-batching flag may have changed and decides
 * whether a new quad can join its run. Entries name runs by index, so clear() has to drop the
 * entries, runs and counts together.
 */
#include "renderer/RenderQueue.h"

#include "base/GLCalls.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TriangleFill.h"
#include "renderer/TrianglesCommand.h"

#include <algorithm>

namespace e2d {

// Counts entries, not commands: three single quads that joined one run add 1, not 3.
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
    // Larger depth keys come first and equal keys keep their filing order. The opaque 3D group is
    // left as filed.
    renderQueueStableSort(_commands[TRANSPARENT_3D], [](const Entry& a, const Entry& b) { return a.key > b.key; });
    auto byGlobalOrder = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    renderQueueStableSort(_commands[GLOBALZ_NEG], byGlobalOrder);
    renderQueueStableSort(_commands[GLOBALZ_POS], byGlobalOrder);
}

void RenderQueue::clear()
{
    for (auto& q : _commands)
        q.clear();
    _runs.clear();
    _storedVertices = 0;
    _storedIndices = 0;
    // Holds a command pointer and an index into the runs just cleared, so a later settle must not
    // find them.
    _lastFiled = {};
}

void RenderQueue::settleSkipBatching()
{
    // Called only when the flag differs from the recorded one, so the new value is its opposite.
    const bool skip = !_lastFiled.skipBatching;
    TriangleRun& run = _runs[_lastFiled.run];
    if (!skip || run.shape != TriangleRun::SINGLE_QUADS || run.vertexCount == 4) {
        // A run of its own (a command that skips batching never joins one).
        run.skipBatching = skip;
        return;
    }
    // The last quad of a run of single quads leaves it for a run of its own.
    // Nothing was filed into the sub-queue since, so the run is its last entry.
    TriangleRun alone = run;
    // A run at vertex 100 with 12 vertices keeps 8, and the new run starts at 108; the 18 indices
    // split into 12 and 6.
    run.vertexCount -= 4;
    run.indexCount -= 6;
    alone.firstVertex = run.firstVertex + run.vertexCount;
    alone.vertexCount = 4;
    alone.indexCount = 6;
    alone.colours = _lastFiled.colours;
    alone.skipBatching = true;
    // The size is read before the run is pushed, so it is the index the copy will get. The push
    // may move the runs, which is why a copy is pushed.
    _commands[GLOBALZ_ZERO].push_back({0.0f, static_cast<uint32_t>(_runs.size()), nullptr});
    _runs.push_back(alone);
}

void RenderQueue::fileTriangles(RenderCommand* command)
{
    settleLastFiled();
    const auto* cmd = static_cast<const TrianglesCommand*>(command);
    if (!Renderer::fitsInArrays(cmd))
        return;
    const ssize_t vertexCount = cmd->getVertexCount();
    const ssize_t indexCount = cmd->getIndexCount();
    const auto vertices = static_cast<uint32_t>(vertexCount);
    const auto indices = static_cast<uint32_t>(indexCount);
    // At least doubles: 1000 slots with 998 used and 4 more needed become 2000, not 1002.
    if (_storedVertices + vertices > _vertices.size())
        _vertices.resize(std::max<size_t>(_storedVertices + vertices, _vertices.size() * 2));
    const uint32_t first = _storedVertices;
    const uint32_t colours = trianglefill::transformVertices(cmd->getVertices(), _vertices.data() + first,
                                                             static_cast<int>(vertexCount), cmd->getModelView());
    _storedVertices += vertices;
    const bool quads = trianglefill::isQuadRun(cmd);
    const bool singleQuad = quads && vertices == 4;
    const bool skip = cmd->isSkipBatching();
    const uint32_t materialID = cmd->getMaterialID();

    std::vector<Entry>& zero = _commands[GLOBALZ_ZERO];
    TriangleRun* run = nullptr;
    // An entry without a command is a run. As the last entry, its vertices end where the new ones
    // begin, so joining only raises the counts.
    if (singleQuad && !skip && !zero.empty() && !zero.back().command) {
        TriangleRun& last = _runs[zero.back().run];
        if (last.shape == TriangleRun::SINGLE_QUADS && !last.skipBatching && last.materialID == materialID &&
            (last.colours == 0xFFFFFFFFu) == (colours == 0xFFFFFFFFu)) {
            run = &last;
            run->vertexCount += 4;
            run->indexCount += 6;
            run->colours &= colours;
        }
    }
    if (!run) {
        zero.push_back({0.0f, static_cast<uint32_t>(_runs.size()), nullptr});
        run = &_runs.emplace_back();
        run->materialID = materialID;
        run->firstVertex = first;
        run->vertexCount = vertices;
        run->firstIndex = _storedIndices;
        run->indexCount = indices;
        run->colours = colours;
        run->shape = singleQuad ? TriangleRun::SINGLE_QUADS : TriangleRun::ONE_COMMAND;
        run->quads = quads;
        run->skipBatching = skip;
        if (!quads) {
            if (_storedIndices + indices > _indices.size())
                _indices.resize(std::max<size_t>(_storedIndices + indices, _indices.size() * 2));
            std::copy_n(cmd->getIndices(), indices, _indices.data() + _storedIndices);
            _storedIndices += indices;
        }
    }
    // The command is read again when it is settled, so it must still exist then.
    _lastFiled = {command, static_cast<uint32_t>(run - _runs.data()), colours, skip};
    // What the draw binds: the latest command's, as when the commands were
    // read at drawing time.
    run->textureID = cmd->getTextureID();
    run->alphaTextureID = cmd->getAlphaTextureID();
    run->blend = cmd->getBlendType();
    run->programState = cmd->getGLProgramState();
    run->modelView = cmd->getModelView();
}

// There is one slot per queue: a second save before the restore overwrites the first.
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
    // The GL calls above bypass the default block, so its record is set too; otherwise a later
    // block could compare with old values and skip a call it needs.
    if (d) {
        d->setCullFace(_isCullEnabled);
        d->setDepthTest(_isDepthEnabled);
        d->setDepthWrite(_isDepthWrite != GL_FALSE);
    }
}

} // namespace e2d
