/*
 * Collects render commands into numbered queues and draws them once a frame through OpenGL ES.
 * Between addCommand and render nothing is drawn; render sorts each queue, then walks queue 0, and
 * group commands lead from there into the other queues. Triangles do not draw at once: they pile
 * up as batch records over a shared vertex and index range, and drawBatchedTriangles uploads that
 * range and issues the draws. The fill counters, the upload source, the quads-only flag and the
 * last material describe that one pending pile, so they are reset together. Whatever is not
 * triangles first forces the pile out, which keeps the drawing order. initGLView must run before
 * render can draw, since it makes the GL buffers.
 */
#include "renderer/Renderer.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/TriangleFill.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"
#include "renderer/shaders/BuiltinShaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

Renderer::Renderer()
{
    // The stack entry and queue 0 must both exist before updateCurrentQueue, which reads the top
    // of the stack and looks that id up among the queues.
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    updateCurrentQueue();
    _triBatchesToDrawCapacity = INITIAL_BATCH_RECORDS;
    _triBatchesToDraw = static_cast<TriBatchToDraw*>(
        std::malloc(sizeof(TriBatchToDraw) * static_cast<size_t>(_triBatchesToDrawCapacity)));
    _groupCommandManager = new (std::nothrow) GroupCommandManager();
    if (!RenderEnvironment::getRenderer())
        RenderEnvironment::setRenderer(this);
}

Renderer::~Renderer()
{
    // _currentQueue points into this deque, so it is cleared along with it.
    _renderGroups.clear();
    _currentQueue = nullptr;
    if (_groupCommandManager)
        _groupCommandManager->release();
    // The GL objects exist only after initGLView, so without it there is nothing to delete here.
    if (_glViewAssigned) {
        glc::deleteBuffers(2, _buffersVBO);
        glc::deleteBuffers(1, &_quadIndexBuffer);
        if (RenderEnvironment::supportsShareableVAO()) {
            glc::deleteVertexArrays(1, &_buffersVAO);
            GL::bindVAO(0);
        }
    }
    // Gives back the reference that untintedProgramFor took with retain.
    if (_untintedProgram)
        _untintedProgram->release();
    std::free(_triBatchesToDraw);
    // Another renderer may have been registered first; only the registered one takes itself out.
    if (RenderEnvironment::getRenderer() == this)
        RenderEnvironment::setRenderer(nullptr);
}

void Renderer::initGLView()
{
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    if (RenderEnvironment::supportsShareableVAO())
        setupVBOAndVAO();
    else
        setupVBO();
    uploadQuadIndices();
}

void Renderer::uploadQuadIndices()
{
    // A temporary list of 98304 indices, which is 16384 quads. Those use vertices 0 to 65535,
    // exactly the range a GLushort index can reach, so VBO_SIZE cannot grow without a wider index
    // type.
    std::vector<GLushort> order(static_cast<size_t>(INDEX_VBO_SIZE));
    QuadCommand::writeQuadIndices(order.data(), INDEX_VBO_SIZE / 6);
    glc::genBuffers(1, &_quadIndexBuffer);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(order.size() * sizeof(GLushort)), order.data(),
                    GL_STATIC_DRAW);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::writeQuadIndicesSoFar()
{
    // Called before _filledIndex moves on, so it covers only the earlier quads. With 12 indices
    // filled it writes two quads: 0 1 2 3 2 1, then 4 5 6 7 6 5. Clearing the flag makes later
    // quads write their indices too, until resetBatches.
    QuadCommand::writeQuadIndices(_indices, _filledIndex / 6);
    _quadsOnly = false;
}

void Renderer::setupVBO()
{
    glc::genBuffers(2, _buffersVBO);
    allocateBufferStorage();
}

void Renderer::allocateBufferStorage()
{
    // Storage for the largest batch, made once: each batch writes over the
    // start of it. Allocating per batch instead costs a software driver a
    // fresh (and zeroed) block every draw.
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The null pointer reserves space without copying; drawBatchedTriangles later fills the front
    // with bufferSubData. The size is that of the whole member array, so a full pile always fits.
    glc::bufferData(GL_ARRAY_BUFFER, sizeof(_verts), nullptr, GL_DYNAMIC_DRAW);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), nullptr, GL_DYNAMIC_DRAW);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBOAndVAO()
{
    glc::genVertexArrays(1, &_buffersVAO);
    GL::bindVAO(_buffersVAO);
    glc::genBuffers(2, _buffersVBO);
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Inside the VAO: these switches belong to it, not to the default state
    // the GL cache tracks.
    enableAndPointAttribsAtV3F_C4B_T2F();
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // The element buffer binding is part of the VAO's state, so the VAO is unbound before that
    // buffer is. The other way round would erase the binding just recorded in the VAO.
    GL::bindVAO(0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    // The attribute pointers refer to the buffer object and not to its storage, so the storage can
    // be allocated after they are set.
    allocateBufferStorage();
}

void Renderer::updateCurrentQueue()
{
    // Relies on the stack never being empty: the constructor pushes queue 0 and popGroup refuses
    // to remove the last entry.
    const int id = _commandGroupStack.back();
    _currentQueue =
        id >= 0 && static_cast<size_t>(id) < _renderGroups.size() ? &_renderGroups[static_cast<size_t>(id)] : nullptr;
}

void Renderer::addCommand(RenderCommand* command, int renderQueue)
{
    if (!command) {
        log("Renderer::addCommand: null command refused");
        return;
    }
    // The inline overload lands here when the pushed id has no queue yet, so a command filed too
    // early is dropped with a log line and is not kept for later.
    if (renderQueue < 0 || static_cast<size_t>(renderQueue) >= _renderGroups.size()) {
        log("Renderer::addCommand: render queue %d does not exist", renderQueue);
        return;
    }
    _renderGroups[static_cast<size_t>(renderQueue)].push_back(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    _commandGroupStack.push_back(renderQueueID);
    updateCurrentQueue();
}

void Renderer::popGroup()
{
    // Queue 0 stays at the bottom: popping it would leave nowhere to file.
    if (_commandGroupStack.size() > 1) {
        _commandGroupStack.pop_back();
        updateCurrentQueue();
    } else {
        log("Renderer::popGroup: nothing pushed");
    }
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    // A group pushed before its queue existed files into it from now on.
    updateCurrentQueue();
    // The id is the queue's index. Queue 0 comes from the constructor, so the first call returns
    // 1, and ids stay valid because clean empties queues without removing them.
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    if (_glViewAssigned) {
        // Every queue is sorted up front because a group command visits its queue straight away,
        // without sorting it.
        for (auto& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    // Runs even without a GL view, so that commands do not pile up from frame to frame when
    // nothing can be drawn.
    clean();
    _isRendering = false;
}

void Renderer::clean()
{
    for (auto& queue : _renderGroups)
        queue.clear();
    resetBatches();
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear()
{
    // glClear obeys the depth mask, so with depth writes off the depth buffer would keep its old
    // contents. Writes are switched off again afterwards, and the default state block is told so
    // that its record matches GL.
    glc::depthMask(GL_TRUE);
    glc::clearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glc::depthMask(GL_FALSE);
    if (RenderState::StateBlock::defaultState)
        RenderState::StateBlock::defaultState->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable)
{
    RenderState::StateBlock* d = RenderState::StateBlock::defaultState;
    if (enable) {
        glc::clearDepthf(1.0f);
        glc::enable(GL_DEPTH_TEST);
        // Less-or-equal lets a fragment at the same depth pass, so 2D content drawn later at an
        // equal depth still covers what came before.
        glc::depthFunc(GL_LEQUAL);
        if (d) {
            d->setDepthTest(true);
            d->setDepthFunction(GL_LEQUAL);
        }
    } else {
        glc::disable(GL_DEPTH_TEST);
        if (d)
            d->setDepthTest(false);
    }
    // Kept for applySubQueueState, which sets the depth test anew for each sub-queue and would
    // otherwise lose this choice.
    _isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    return RenderEnvironment::checkVisibility(transform, size);
}

void Renderer::applySubQueueState(RenderQueue::QueueGroup group)
{
    RenderState::StateBlock* d = RenderState::StateBlock::defaultState;
    bool depthTest = true, depthWrite = true, blend = true;
    // Both 3D groups test depth and cull back faces. Opaque ones write depth and do not blend;
    // transparent ones blend and leave depth unwritten, so they are hidden by opaque geometry but
    // do not hide one another.
    if (group == RenderQueue::OPAQUE_3D || group == RenderQueue::TRANSPARENT_3D) {
        depthWrite = group == RenderQueue::OPAQUE_3D;
        blend = group == RenderQueue::TRANSPARENT_3D;
        glc::enable(GL_DEPTH_TEST);
        glc::depthMask(depthWrite ? GL_TRUE : GL_FALSE);
        if (blend)
            glc::enable(GL_BLEND);
        else
            glc::disable(GL_BLEND);
        glc::enable(GL_CULL_FACE);
        if (d) {
            d->setDepthTest(true);
            d->setDepthWrite(depthWrite);
            d->setBlend(blend);
            d->setCullFace(true);
        }
        return;
    }
    // The remaining groups are 2D: they blend, do not cull, and use depth only if setDepthTest
    // turned it on. Each GL switch is repeated in the default state block, so a change here has to
    // be made in both places.
    depthTest = depthWrite = _isDepthTestFor2D;
    if (depthTest)
        glc::enable(GL_DEPTH_TEST);
    else
        glc::disable(GL_DEPTH_TEST);
    glc::depthMask(depthWrite ? GL_TRUE : GL_FALSE);
    glc::enable(GL_BLEND);
    if (d) {
        d->setDepthTest(depthTest);
        d->setDepthWrite(depthWrite);
        d->setBlend(true);
    }
    glc::disable(GL_CULL_FACE);
    if (d)
        d->setCullFace(false);
}

// Inline: each drawn sprite passes through both once a frame.
inline uint32_t Renderer::fillVerticesAndIndices(const TrianglesCommand* cmd)
{
    const int vertexCount = static_cast<int>(cmd->getVertexCount());
    // Copy and transform in one pass: each vertex is read once and written
    // once.
    const uint32_t colours =
        trianglefill::transformVertices(cmd->getVertices(), _verts + _filledVertex, vertexCount, cmd->getModelView());

    const int indexCount = static_cast<int>(cmd->getIndexCount());
    // Quads in the fixed order need no indices of their own while every
    // command so far was such quads.
    if (!_quadsOnly || !trianglefill::isQuadRun(cmd))
        appendIndices(cmd->getIndices(), indexCount);

    // The counters move only now, because appendIndices uses the old values both as the write
    // position and as the base added to each index.
    _filledVertex += vertexCount;
    _filledIndex += indexCount;
    return colours;
}

inline __attribute__((always_inline)) bool Renderer::addToBatch(TrianglesCommand* cmd,
                                                                const RenderQueue::TriangleRun* run, int64_t materialID,
                                                                bool skipBatching, GLsizei indexCount, uint32_t colours)
{
    // The record keeps the latest command or run, whose material is used for the whole draw; equal
    // material IDs are what make that valid. The colours are ANDed, so 0xFFFFFFFF joined by
    // 0x80FFFFFF gives 0x80FFFFFF and the whole batch loses the untinted shortcut.
    if (_batchCount > 0 && !skipBatching && _prevMaterialID == materialID) {
        TriBatchToDraw& batch = _triBatchesToDraw[_batchCount - 1];
        batch.indicesToDraw += indexCount;
        batch.cmd = cmd;
        batch.run = run;
        batch.colours &= colours;
    } else {
        if (_batchCount + 1 > _triBatchesToDrawCapacity) {
            // Grows by two fifths, for example from 500 records to 700. The result of realloc goes
            // into its own pointer, so if it fails the old records remain usable and the caller
            // learns that nothing was added.
            const int capacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4);
            auto* grown = static_cast<TriBatchToDraw*>(
                std::realloc(_triBatchesToDraw, sizeof(TriBatchToDraw) * static_cast<size_t>(capacity)));
            if (!grown) {
                log("Renderer: no memory for %d batch records", capacity);
                return false;
            }
            _triBatchesToDraw = grown;
            _triBatchesToDrawCapacity = capacity;
        }
        // Each record starts where the one before ends, counted in indices. After records of 6 and
        // 12 indices the third starts at 18. This holds only while every filled index belongs to
        // some record.
        const GLsizei offset = _batchCount > 0 ? _triBatchesToDraw[_batchCount - 1].offset +
                                                     _triBatchesToDraw[_batchCount - 1].indicesToDraw
                                               : 0;
        _triBatchesToDraw[_batchCount++] = {cmd, run, indexCount, offset, colours};
    }
    // With -1 stored, a following command of the same material starts its own record and does not
    // join one that asked not to be batched.
    _prevMaterialID = skipBatching ? -1 : materialID;
    return true;
}

inline __attribute__((always_inline)) void Renderer::queueTriangles(TrianglesCommand* cmd)
{
    const GLsizei indexCount = static_cast<GLsizei>(cmd->getIndexCount());
    const int64_t materialID = static_cast<int64_t>(cmd->getMaterialID());
    const uint32_t colours = fillVerticesAndIndices(cmd);
    if (!addToBatch(cmd, nullptr, materialID, cmd->isSkipBatching(), indexCount, colours)) {
        // The fill already moved the counters. Without a record these indices belong to no batch,
        // and the offsets of later batches would be wrong, so the space is handed back and
        // overwritten by the next command.
        _filledVertex -= static_cast<int>(cmd->getVertexCount());
        _filledIndex -= indexCount;
    }
}

inline __attribute__((always_inline)) void Renderer::processTriangles(TrianglesCommand* cmd)
{
    // Earlier meshes must be finished before the triangles that follow them, or the order on
    // screen would change.
    flushMeshRun();
    if (!fitsInArrays(cmd))
        return;
    // The pile is drawn first if this command would overflow the arrays, or if the pending
    // vertices lie in a queue's store, since one upload reads from a single source. fitsInArrays
    // has already made sure that the command fits once the arrays are empty.
    if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE ||
        (_filledVertex > 0 && _uploadSource != _verts))
        drawBatchedTriangles();
    // Set only after the draw above, which still uploads from the old source.
    _uploadSource = _verts;
    queueTriangles(cmd);
}

inline void Renderer::queueRunPart(const RenderQueue& queue, const RenderQueue::TriangleRun& run, uint32_t firstVertex,
                                   int vertexCount, int indexCount)
{
    // An upload is one stretch of the store: a part that does not follow on
    // from the pending ones starts the next upload.
    const V3F_C4B_T2F* source = queue.storedVertices() + firstVertex;
    // For example, with 8 vertices pending from store position 100, only a part starting at 108
    // can join them.
    if (_filledVertex > 0 && _uploadSource + _filledVertex != source)
        drawBatchedTriangles();
    if (_filledVertex == 0)
        _uploadSource = source;
    // Three cases: other shapes copy their stored indices, rebased; quads joining a mixed pile
    // write the fixed order from the current vertex on; quads in a pile of quads write nothing,
    // because the uploaded quad index buffer serves them.
    if (!run.quads)
        appendIndices(queue.storedIndices() + run.firstIndex, indexCount);
    else if (!_quadsOnly)
        QuadCommand::writeQuadIndices(_indices + _filledIndex, vertexCount / 4, static_cast<GLushort>(_filledVertex));
    // The counters advance only when a record was made, so unlike in queueTriangles there is
    // nothing to take back on failure.
    if (addToBatch(nullptr, &run, static_cast<int64_t>(run.materialID), run.skipBatching,
                   static_cast<GLsizei>(indexCount), run.colours)) {
        _filledVertex += vertexCount;
        _filledIndex += indexCount;
    }
}

void Renderer::processRun(const RenderQueue& queue, const RenderQueue::TriangleRun& run)
{
    flushMeshRun();
    const auto vertexCount = static_cast<int>(run.vertexCount);
    const auto indexCount = static_cast<int>(run.indexCount);
    if (run.shape != RenderQueue::TriangleRun::SINGLE_QUADS) {
        if (_filledVertex + vertexCount > VBO_SIZE || _filledIndex + indexCount > INDEX_VBO_SIZE)
            drawBatchedTriangles();
        queueRunPart(queue, run, run.firstVertex, vertexCount, indexCount);
        return;
    }
    // One quad after another, each drawn with the ones before it while they
    // fit: the parts end where the commands one by one would have.
    uint32_t first = run.firstVertex;
    int quads = vertexCount / 4;
    while (quads > 0) {
        // Room is counted in whole quads, limited by both arrays. A run of 20000 quads on empty
        // arrays adds 16384, finds no room, draws, and then adds the other 3616.
        const int room = std::min((VBO_SIZE - _filledVertex) / 4, (INDEX_VBO_SIZE - _filledIndex) / 6);
        if (room <= 0) {
            drawBatchedTriangles();
            continue;
        }
        const int part = std::min(room, quads);
        queueRunPart(queue, run, first, part * 4, part * 6);
        first += static_cast<uint32_t>(part) * 4;
        quads -= part;
    }
}

void Renderer::walkEntries(RenderQueue& queue, std::vector<RenderQueue::Entry>& entries, bool trianglesOnly)
{
    // By index: a custom command may queue more work while we walk.
    for (size_t i = 0; i < entries.size(); ++i) {
        RenderCommand* command = entries[i].command;
        // An entry without a command stands for a run of triangles whose vertices were already
        // transformed when they were filed.
        if (!command) {
            processRun(queue, queue.runs()[entries[i].run]);
            continue;
        }
        prefetchAhead(entries, i);
        // Most commands of a frame are triangles: they skip the switch.
        if (command->getType() == RenderCommand::Type::TRIANGLES_COMMAND)
            processTriangles(static_cast<TrianglesCommand*>(command));
        else if (!trianglesOnly)
            processRenderCommand(command);
    }
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    // The stack of open queues lets the group command case detect a queue that contains itself,
    // directly or through others.
    _visitingQueues.push_back(&queue);
    queue.settleLastFiled();
    // Saved before applySubQueueState changes anything, and restored at the end, so a nested queue
    // does not leave its own state behind for the outer one.
    queue.saveRenderState();
    static const RenderQueue::QueueGroup kOrder[] = {RenderQueue::GLOBALZ_NEG, RenderQueue::OPAQUE_3D,
                                                     RenderQueue::TRANSPARENT_3D, RenderQueue::GLOBALZ_ZERO,
                                                     RenderQueue::GLOBALZ_POS};
    for (RenderQueue::QueueGroup group : kOrder) {
        std::vector<RenderQueue::Entry>& commands = queue.getSubQueue(group);
        if (commands.empty())
            continue;
        applySubQueueState(group);
        walkEntries(queue, commands, false);
        // Pending work has to be drawn under this group's state, before the next group changes
        // depth, blending and culling.
        flush();
    }
    queue.restoreRenderState();
    _visitingQueues.pop_back();
}

void Renderer::flushMeshRun()
{
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::flush()
{
    // At most one of the two kinds is pending: triangles end a mesh run before they are added, and
    // a mesh command draws the pending triangles first.
    drawBatchedTriangles();
    flushMeshRun();
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND:
        processTriangles(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::MESH_COMMAND: {
        drawBatchedTriangles();
        auto* cmd = static_cast<MeshCommand*>(command);
        // A mesh joining the run only draws. _lastBatchedMeshCommand stays the command that opened
        // the run, so postBatchDraw is called on the same object that received preBatchDraw.
        if (!cmd->isSkipBatching() && _lastBatchedMeshCommand &&
            _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
            cmd->batchDraw();
        } else {
            flushMeshRun();
            if (cmd->isSkipBatching()) {
                cmd->execute();
            } else {
                cmd->preBatchDraw();
                cmd->batchDraw();
                _lastBatchedMeshCommand = cmd;
            }
        }
        break;
    }
    case RenderCommand::Type::GROUP_COMMAND: {
        // What was queued before the group must appear beneath it, and the nested queue is about
        // to set its own GL state.
        flush();
        const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
        if (id < 0 || static_cast<size_t>(id) >= _renderGroups.size()) {
            log("Renderer: group command names render queue %d, which does not exist", id);
            break;
        }
        RenderQueue& nested = _renderGroups[static_cast<size_t>(id)];
        if (std::find(_visitingQueues.begin(), _visitingQueues.end(), &nested) != _visitingQueues.end()) {
            log("Renderer: group command names render queue %d, which is already being drawn", id);
            break;
        }
        visitRenderQueue(nested);
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    default:
        break;
    }
}

void Renderer::appendIndices(const GLushort* indices, int count)
{
    // This is the first triangle set that breaks the quad order, so the indices left out for the
    // earlier quads have to be written before these follow them.
    if (_quadsOnly)
        writeQuadIndicesSoFar();
    GLushort* indexOut = _indices + _filledIndex;
    // Indices count from the command's own first vertex. With 8 vertices already filled, 0 1 2
    // becomes 8 9 10.
    const auto base = static_cast<GLushort>(_filledVertex);
    for (int i = 0; i < count; ++i)
        indexOut[i] = static_cast<GLushort>(base + indices[i]);
}

bool Renderer::fitsInArrays(const TrianglesCommand* cmd)
{
    const auto vertexCount = cmd->getVertexCount();
    const auto indexCount = cmd->getIndexCount();
    // The shared arrays are fixed: a command that cannot fit even alone
    // would overrun them.
    if (vertexCount < 0 || indexCount < 0 || vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE ||
        (vertexCount > 0 && !cmd->getVertices()) || (indexCount > 0 && !cmd->getIndices())) {
        log("Renderer: triangles command of %zd vertices and %zd indices refused (at most %d and %d)", vertexCount,
            indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return false;
    }
    return true;
}

void Renderer::prefetchAhead(const std::vector<RenderQueue::Entry>& entries, size_t index) const
{
    // Large frames spread their commands and their vertices over memory the
    // caches no longer hold. Two stages: ask for a far command's lines, and
    // for the vertices of a nearer one whose lines were asked for earlier
    // and have arrived by now, so reading its vertex pointer does not stall.
    constexpr size_t kCommandDistance = 32;
    constexpr size_t kVertexDistance = 16;
    if (index + kCommandDistance < entries.size()) {
        // A triangles command is line-aligned and read in its first two
        // lines; other commands are few.
        const char* ahead = reinterpret_cast<const char*>(entries[index + kCommandDistance].command);
        if (ahead) {
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
    }
    // Reading this command's type touches its memory, which was requested 16 steps ago: the walk
    // asks for entry 32 at step 0 and reads it at step 16. Runs have no command and are passed
    // over.
    if (index + kVertexDistance < entries.size()) {
        const RenderCommand* near = entries[index + kVertexDistance].command;
        if (near && near->getType() == RenderCommand::Type::TRIANGLES_COMMAND) {
            const auto* triangles = static_cast<const TrianglesCommand*>(near);
            const char* vertices = reinterpret_cast<const char*>(triangles->getVertices());
            if (vertices && triangles->getVertexCount() <= 4) {
                __builtin_prefetch(vertices);
                __builtin_prefetch(vertices + 64);
            }
        }
    }
}

void Renderer::drawBatchedTriangles()
{
    if (_batchCount == 0)
        return;
    const size_t batches = static_cast<size_t>(_batchCount);
    // Leaves before the first GL call, so counting works without a GL view. The pile is still
    // reset, so filling goes on as it would after a real draw.
    if (_countingOnly) {
        _countedBatches += batches;
        resetBatches();
        return;
    }

    // setupBuffer asks only for shareable VAOs, while this path also needs buffer mapping. A VAO
    // can therefore exist while the attributes are still set by hand for each draw.
    const bool vaoPath = RenderEnvironment::supportsShareableVAO() && RenderEnvironment::supportsMapBuffer();
    if (vaoPath)
        GL::bindVAO(_buffersVAO);
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Uploads just the filled vertices, to the front of the buffer, so index 0 always means the
    // first pending vertex whether they come from _verts or from a store.
    glc::bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_verts[0])) * _filledVertex, _uploadSource);
    if (vaoPath) {
        // The VAO's attribute pointers remember their buffer, so it can be unbound here. Without
        // the VAO, the pointers are set while the buffer is still bound, as they take it from that
        // binding.
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        useAttribsOfV3F_C4B_T2F();
    }
    // The uploaded quad list starts at vertex 0 just as the pile does, so the batch offsets are
    // the same for either index buffer.
    if (_quadsOnly) {
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    } else {
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glc::bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_indices[0])) * _filledIndex,
                           _indices);
    }

    for (size_t i = 0; i < batches; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        if ((!batch.cmd && !batch.run) || batch.indicesToDraw == 0)
            continue;
        if (const RenderQueue::TriangleRun* run = batch.run) {
            // What the run's last command held when it was filed.
            GLProgram* untinted = batch.colours == 0xFFFFFFFFu ? untintedProgramFor(run->programState) : nullptr;
            TrianglesCommand::useMaterialOf(run->textureID, run->alphaTextureID, run->blend, run->programState,
                                            run->modelView, untinted);
        } else {
            GLProgram* untinted =
                batch.colours == 0xFFFFFFFFu ? untintedProgramFor(batch.cmd->getGLProgramState()) : nullptr;
            if (untinted)
                batch.cmd->useMaterialWithProgram(untinted);
            else
                batch.cmd->useMaterial();
        }
        // The offset is kept in indices, but GL wants bytes: an offset of 18 becomes 36 with
        // two-byte indices.
        glc::drawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.offset) * sizeof(_indices[0])));
        _drawnBatches += 1;
        _drawnVertices += batch.indicesToDraw;
    }

    if (vaoPath) {
        // The VAO goes first here too, so that it keeps its element buffer binding.
        GL::bindVAO(0);
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    resetBatches();
}

void Renderer::resetBatches()
{
    // An empty pile counts as quads only, and it takes its first command as a new batch at vertex
    // 0 and offset 0.
    _batchCount = 0;
    _prevMaterialID = -1;
    _filledVertex = 0;
    _filledIndex = 0;
    _quadsOnly = true;
    _uploadSource = _verts;
}

GLProgram* Renderer::untintedProgramFor(GLProgramState* state)
{
    // White times the texture is the texture: the built-in textured program
    // needs no colour for such a run, and a software rasteriser saves the
    // colour's set-up and interpolation on every triangle and pixel.
    if (!state || _untintedProgramFailed)
        return nullptr;
    static const std::string kTexturedName =
        GLProgramCache::nameForType(GLProgramCache::kTypePositionTextureColor_noMVP);
    GLProgramCache* programs = GLProgramCache::getInstance();
    const GLProgram* textured = programs ? programs->getGLProgram(kTexturedName) : nullptr;
    // Besides using the built-in textured program, the state must feed only built-in uniforms, as
    // values set for one program would not reach its replacement.
    if (!textured || state->getGLProgram() != textured || !state->feedsOnlyBuiltins())
        return nullptr;
    if (!_untintedProgram) {
        // Built on the first untinted batch and retained for later frames; the destructor releases
        // it. A failure sets a flag, so the build is not repeated on every batch and those batches
        // are drawn with their own program.
        _untintedProgram =
            GLProgram::createWithByteArrays(shaders::kPositionTextureNoMVPVert, shaders::kPositionTextureFrag);
        if (!_untintedProgram || !_untintedProgram->getProgram()) {
            log("Renderer: the untinted textured program does not build; untinted runs keep their colour");
            _untintedProgram = nullptr;
            _untintedProgramFailed = true;
            return nullptr;
        }
        _untintedProgram->retain();
    }
    return _untintedProgram;
}

size_t Renderer::batchOnly(RenderQueue::QueueGroup group, int renderQueue)
{
    // The id is used as an index directly, so it must name an existing queue.
    RenderQueue& queue = _renderGroups[static_cast<size_t>(renderQueue)];
    queue.sort();
    queue.settleLastFiled();
    _countingOnly = true;
    _countedBatches = 0;
    walkEntries(queue, queue.getSubQueue(group), true);
    // The walk draws only when the pile must be broken up, so the last batches are still pending
    // and are counted here, while _countingOnly is still set.
    drawBatchedTriangles();
    _countingOnly = false;
    const size_t batches = _countedBatches;
    // Empties every queue, not just the one counted, so commands have to be filed again before the
    // next call or render.
    clean();
    return batches;
}

} // namespace e2d
