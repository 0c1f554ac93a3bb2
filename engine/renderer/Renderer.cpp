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
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"
#include "renderer/shaders/BuiltinShaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace e2d {

Renderer::Renderer()
{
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
    _renderGroups.clear();
    _currentQueue = nullptr;
    if (_groupCommandManager)
        _groupCommandManager->release();
    if (_glViewAssigned) {
        glc::deleteBuffers(2, _buffersVBO);
        glc::deleteBuffers(1, &_quadIndexBuffer);
        if (RenderEnvironment::supportsShareableVAO()) {
            glc::deleteVertexArrays(1, &_buffersVAO);
            GL::bindVAO(0);
        }
    }
    if (_untintedProgram)
        _untintedProgram->release();
    std::free(_triBatchesToDraw);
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

namespace {

// Whether a command's indices are its quads in the fixed order: a single
// quad is compared, a quad command's run is the shared quad array.
bool isQuadRun(const TrianglesCommand* cmd)
{
    const ssize_t vertices = cmd->getVertexCount();
    const ssize_t indices = cmd->getIndexCount();
    if (vertices == 4) // the common case first: one sprite's quad
        return indices == 6 &&
               std::memcmp(cmd->getIndices(), QuadCommand::kQuadOrder, sizeof(QuadCommand::kQuadOrder)) == 0;
    if (vertices % 4 != 0 || indices != vertices / 4 * 6)
        return false;
    if (vertices == 0)
        return true;
    return cmd->getIndices() == QuadCommand::sharedIndices();
}

// Copies `count` vertices, each position replaced by the model-view applied
// to (x, y, z, 1), and returns their colours ANDed together. The sums run in
// the same order on both paths, so both give the same floats.
uint32_t transformVertices(const V3F_C4B_T2F* in, V3F_C4B_T2F* out, int count, const Mat4& modelView)
{
    static_assert(offsetof(V3F_C4B_T2F, colors) == 12 && offsetof(V3F_C4B_T2F, texCoords) == 16,
                  "position, colour and texture coordinates are packed");
    const float* m = modelView.m;
#if defined(__SSE2__)
    // One vertex per step: the matrix columns scaled by x, y and z give the
    // new position in three lanes; the colour rides along in the fourth, so
    // the first 16 bytes go out in one store and the texture coordinates in
    // a second.
    const __m128 c0 = _mm_loadu_ps(m);
    const __m128 c1 = _mm_loadu_ps(m + 4);
    const __m128 c2 = _mm_loadu_ps(m + 8);
    const __m128 c3 = _mm_loadu_ps(m + 12);
    __m128 colours = _mm_castsi128_ps(_mm_set1_epi32(-1));
    auto one = [&](const V3F_C4B_T2F* vertexIn, V3F_C4B_T2F* vertexOut) {
        const float* source = reinterpret_cast<const float*>(vertexIn);
        float* target = reinterpret_cast<float*>(vertexOut);
        const __m128 head = _mm_loadu_ps(source);
        colours = _mm_and_ps(colours, head);
        __m128 p = _mm_mul_ps(c0, _mm_shuffle_ps(head, head, _MM_SHUFFLE(0, 0, 0, 0)));
        p = _mm_add_ps(p, _mm_mul_ps(c1, _mm_shuffle_ps(head, head, _MM_SHUFFLE(1, 1, 1, 1))));
        p = _mm_add_ps(p, _mm_mul_ps(c2, _mm_shuffle_ps(head, head, _MM_SHUFFLE(2, 2, 2, 2))));
        p = _mm_add_ps(p, c3);
        // (x', y', z', colour): lanes 0-1 of p, then lane 2 of p and lane 3 of head.
        const __m128 zColour = _mm_shuffle_ps(p, head, _MM_SHUFFLE(3, 3, 2, 2));
        _mm_storeu_ps(target, _mm_shuffle_ps(p, zColour, _MM_SHUFFLE(2, 0, 1, 0)));
        std::memcpy(target + 4, source + 4, sizeof(Tex2F));
    };
    if (count == 4) { // one sprite's quad, unrolled
        one(in, out);
        one(in + 1, out + 1);
        one(in + 2, out + 2);
        one(in + 3, out + 3);
    } else {
        for (int i = 0; i < count; ++i)
            one(in + i, out + i);
    }
    // The colour rides in lane 3.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(_mm_castps_si128(colours), 3)));
#else
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6];
    const float m8 = m[8], m9 = m[9], m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    uint32_t colours = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        V3F_C4B_T2F vertex = in[i];
        uint32_t colour;
        std::memcpy(&colour, &vertex.colors, sizeof(colour));
        colours &= colour;
        const float x = vertex.vertices.x, y = vertex.vertices.y, z = vertex.vertices.z;
        vertex.vertices.x = m0 * x + m4 * y + m8 * z + m12;
        vertex.vertices.y = m1 * x + m5 * y + m9 * z + m13;
        vertex.vertices.z = m2 * x + m6 * y + m10 * z + m14;
        out[i] = vertex;
    }
    return colours;
#endif
}

} // namespace

void Renderer::uploadQuadIndices()
{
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
    GL::bindVAO(0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    allocateBufferStorage();
}

void Renderer::updateCurrentQueue()
{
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
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    if (_glViewAssigned) {
        for (auto& queue : _renderGroups)
            queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    clean();
    _isRendering = false;
}

void Renderer::clean()
{
    for (auto& queue : _renderGroups)
        queue.clear();
    _batchCount = 0;
    _prevMaterialID = -1;
    _filledVertex = 0;
    _filledIndex = 0;
    _quadsOnly = true;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear()
{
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
        transformVertices(cmd->getVertices(), _verts + _filledVertex, vertexCount, cmd->getModelView());

    const int indexCount = static_cast<int>(cmd->getIndexCount());
    // Quads in the fixed order need no indices of their own while every
    // command so far was such quads.
    if (!_quadsOnly || !isQuadRun(cmd))
        appendIndices(cmd);

    _filledVertex += vertexCount;
    _filledIndex += indexCount;
    return colours;
}

inline __attribute__((always_inline)) void Renderer::queueTriangles(TrianglesCommand* cmd)
{
    const GLsizei indexCount = static_cast<GLsizei>(cmd->getIndexCount());
    const int64_t materialID = static_cast<int64_t>(cmd->getMaterialID());
    const uint32_t colours = fillVerticesAndIndices(cmd);
    if (_batchCount > 0 && !cmd->isSkipBatching() && _prevMaterialID == materialID) {
        TriBatchToDraw& batch = _triBatchesToDraw[_batchCount - 1];
        batch.indicesToDraw += indexCount;
        batch.cmd = cmd;
        batch.colours &= colours;
    } else {
        if (_batchCount + 1 > _triBatchesToDrawCapacity) {
            const int capacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4);
            auto* grown = static_cast<TriBatchToDraw*>(
                std::realloc(_triBatchesToDraw, sizeof(TriBatchToDraw) * static_cast<size_t>(capacity)));
            if (!grown) {
                log("Renderer: no memory for %d batch records", capacity);
                _filledVertex -= static_cast<int>(cmd->getVertexCount());
                _filledIndex -= indexCount;
                return;
            }
            _triBatchesToDraw = grown;
            _triBatchesToDrawCapacity = capacity;
        }
        const GLsizei offset = _batchCount > 0 ? _triBatchesToDraw[_batchCount - 1].offset +
                                                     _triBatchesToDraw[_batchCount - 1].indicesToDraw
                                               : 0;
        _triBatchesToDraw[_batchCount++] = {cmd, indexCount, offset, colours};
    }
    _prevMaterialID = cmd->isSkipBatching() ? -1 : materialID;
}

inline __attribute__((always_inline)) void Renderer::processTriangles(TrianglesCommand* cmd)
{
    flushMeshRun();
    if (!fitsInArrays(cmd))
        return;
    if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE)
        drawBatchedTriangles();
    queueTriangles(cmd);
}

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    _visitingQueues.push_back(&queue);
    queue.saveRenderState();
    static const RenderQueue::QueueGroup kOrder[] = {RenderQueue::GLOBALZ_NEG, RenderQueue::OPAQUE_3D,
                                                     RenderQueue::TRANSPARENT_3D, RenderQueue::GLOBALZ_ZERO,
                                                     RenderQueue::GLOBALZ_POS};
    for (RenderQueue::QueueGroup group : kOrder) {
        std::vector<RenderQueue::Entry>& commands = queue.getSubQueue(group);
        if (commands.empty())
            continue;
        applySubQueueState(group);
        // By index: a custom command may queue more work while we walk.
        for (size_t i = 0; i < commands.size(); ++i) {
            prefetchAhead(commands, i);
            RenderCommand* command = commands[i].command;
            // Most commands of a frame are triangles: they skip the switch.
            if (command->getType() == RenderCommand::Type::TRIANGLES_COMMAND)
                processTriangles(static_cast<TrianglesCommand*>(command));
            else
                processRenderCommand(command);
        }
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

void Renderer::appendIndices(const TrianglesCommand* cmd)
{
    if (_quadsOnly)
        writeQuadIndicesSoFar();
    const int indexCount = static_cast<int>(cmd->getIndexCount());
    const GLushort* indexIn = cmd->getIndices();
    GLushort* indexOut = _indices + _filledIndex;
    const auto base = static_cast<GLushort>(_filledVertex);
    for (int i = 0; i < indexCount; ++i)
        indexOut[i] = static_cast<GLushort>(base + indexIn[i]);
}

bool Renderer::fitsInArrays(const TrianglesCommand* cmd) const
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
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
    }
    if (index + kVertexDistance < entries.size()) {
        const RenderCommand* near = entries[index + kVertexDistance].command;
        if (near->getType() == RenderCommand::Type::TRIANGLES_COMMAND) {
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

    const bool vaoPath = RenderEnvironment::supportsShareableVAO() && RenderEnvironment::supportsMapBuffer();
    if (vaoPath)
        GL::bindVAO(_buffersVAO);
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glc::bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_verts[0])) * _filledVertex, _verts);
    if (vaoPath) {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
        pointAttribsAtV3F_C4B_T2F();
    }
    if (_quadsOnly) {
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    } else {
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glc::bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(_indices[0])) * _filledIndex,
                           _indices);
    }

    for (size_t i = 0; i < batches; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[i];
        if (!batch.cmd || batch.indicesToDraw == 0)
            continue;
        GLProgram* untinted = batch.colours == 0xFFFFFFFFu ? untintedProgramFor(batch.cmd) : nullptr;
        if (untinted)
            batch.cmd->useMaterialWithProgram(untinted);
        else
            batch.cmd->useMaterial();
        glc::drawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.offset) * sizeof(_indices[0])));
        _drawnBatches += 1;
        _drawnVertices += batch.indicesToDraw;
    }

    if (vaoPath) {
        GL::bindVAO(0);
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _batchCount = 0;
    _prevMaterialID = -1;
    _filledVertex = 0;
    _filledIndex = 0;
    _quadsOnly = true;
}

GLProgram* Renderer::untintedProgramFor(const TrianglesCommand* cmd)
{
    // White times the texture is the texture: the built-in textured program
    // needs no colour for such a run, and a software rasteriser saves the
    // colour's set-up and interpolation on every triangle and pixel.
    GLProgramState* state = cmd->getGLProgramState();
    if (!state || _untintedProgramFailed)
        return nullptr;
    static const std::string kTexturedName =
        GLProgramCache::nameForType(GLProgramCache::kTypePositionTextureColor_noMVP);
    GLProgramCache* programs = GLProgramCache::getInstance();
    const GLProgram* textured = programs ? programs->getGLProgram(kTexturedName) : nullptr;
    if (!textured || state->getGLProgram() != textured || !state->feedsOnlyBuiltins())
        return nullptr;
    if (!_untintedProgram) {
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
    RenderQueue& queue = _renderGroups[static_cast<size_t>(renderQueue)];
    queue.sort();
    size_t batches = 0;
    std::vector<RenderQueue::Entry>& entries = queue.getSubQueue(group);
    for (size_t i = 0; i < entries.size(); ++i) {
        prefetchAhead(entries, i);
        RenderCommand* command = entries[i].command;
        if (command->getType() != RenderCommand::Type::TRIANGLES_COMMAND)
            continue;
        auto* cmd = static_cast<TrianglesCommand*>(command);
        if (!fitsInArrays(cmd))
            continue;
        if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE) {
            batches += static_cast<size_t>(_batchCount);
            _batchCount = 0;
            _prevMaterialID = -1;
            _filledVertex = _filledIndex = 0;
            _quadsOnly = true;
        }
        queueTriangles(cmd);
    }
    batches += static_cast<size_t>(_batchCount);
    clean();
    return batches;
}

} // namespace e2d
