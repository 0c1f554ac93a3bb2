#pragma once
// Turns the commands queued during a visit into GL calls: files them into
// render queues, sorts, walks the sub-queues with fixed GL state, and draws
// runs of equal-material triangles with one glDrawElements each after
// transforming their vertices on the CPU: 2D triangles at global order 0 as
// they are filed, into their queue's store (see RenderQueue), the others into
// one shared array as the queue is drawn.

#include "renderer/RenderQueue.h"
#include "renderer/RendererFoundation.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <deque>
#include <vector>

namespace e2d {

class GLProgram;
class GroupCommandManager;
class MeshCommand;
class RenderCommand;
class TrianglesCommand;

class Renderer {
public:
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int INITIAL_BATCH_RECORDS = 500;

    // Registers itself as the environment's renderer when none is set.
    Renderer();
    ~Renderer();

    void initGLView();
    // Files into the queue on top of the group stack; inline because every
    // drawn node calls it each frame.
    void addCommand(RenderCommand* command)
    {
        if (command && _currentQueue)
            _currentQueue->push_back(command);
        else
            addCommand(command, _commandGroupStack.back());
    }
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();
    void render();
    void clean();
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    ssize_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }
    void clearDrawStats() { _drawnBatches = _drawnVertices = 0; }

    void setDepthTest(bool enable);
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    // Whether a node of this size under this transform is on screen for the
    // visiting camera; the director answers through RenderDirectorSeam (the
    // 2D nodes call Camera::isVisibleInPass directly).
    bool checkVisibility(const Mat4& transform, const Size& size);
    bool isRendering() const { return _isRendering; }

    // Queue, sort, batch and fill the CPU arrays without touching GL; the
    // benchmark measures this apart from the GL submission. Returns the
    // number of draws it would make.
    size_t batchOnly(RenderQueue::QueueGroup group, int renderQueue = 0);
    // The shared array the other sub-queues fill; the 2D order-0 sub-queue's
    // triangles stay in their queue's store.
    const V3F_C4B_T2F* filledVertices() const { return _verts; }
    // Whether the triangles filled so far are all quads in the fixed quad
    // order, drawn from the index buffer uploaded once instead of _indices.
    bool filledQuadsOnly() const { return _quadsOnly; }
    // Whether a triangles command can be drawn at all: the arrays are fixed,
    // so one that cannot fit even alone (or lacks its data) is refused with a
    // log line.
    static bool fitsInArrays(const TrianglesCommand* cmd);

protected:
    struct TriBatchToDraw {
        // The last command of the batch, or (ready triangles) its last run.
        TrianglesCommand* cmd;
        const RenderQueue::TriangleRun* run;
        GLsizei indicesToDraw;
        GLsizei offset;
        // The vertex colours of the run ANDed together: all ones when every
        // vertex is opaque white.
        uint32_t colours;
    };

    // Points _currentQueue at the queue on top of the group stack, or null
    // when that id names no queue (yet).
    void updateCurrentQueue();
    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void allocateBufferStorage();
    void drawBatchedTriangles();
    // Forgets the batches pending and what was filled for them.
    void resetBatches();
    // Appends a command's transformed vertices and indices and extends or
    // starts the batch record of its material.
    void queueTriangles(TrianglesCommand* cmd);
    void prefetchAhead(const std::vector<RenderQueue::Entry>& entries, size_t index) const;
    void flush();
    void flushMeshRun();
    // One sub-queue's commands and runs in order; `trianglesOnly` passes over
    // every command that is not triangles (batchOnly's count).
    void walkEntries(RenderQueue& queue, std::vector<RenderQueue::Entry>& entries, bool trianglesOnly);
    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    // processRenderCommand's triangles case, inlined into the queue walk.
    void processTriangles(TrianglesCommand* cmd);
    // The queue walk's step for a run of ready triangles: drawn in parts
    // where the arrays fill up, as its commands one by one would be.
    void processRun(const RenderQueue& queue, const RenderQueue::TriangleRun& run);
    // Adds `quads` quads of a run of single quads, or the whole of any other
    // run, starting at the run's vertex `firstVertex`, to the batches.
    void queueRunPart(const RenderQueue& queue, const RenderQueue::TriangleRun& run, uint32_t firstVertex,
                      int vertexCount, int indexCount);
    // Starts a batch or extends the last one; false when no record can be had.
    bool addToBatch(TrianglesCommand* cmd, const RenderQueue::TriangleRun* run, int64_t materialID, bool skipBatching,
                    GLsizei indexCount, uint32_t colours);
    void applySubQueueState(RenderQueue::QueueGroup group);
    // Returns the command's vertex colours ANDed together.
    uint32_t fillVerticesAndIndices(const TrianglesCommand* cmd);
    // The program that draws a run of opaque white vertices of this program
    // state with the same pixels and no colour to interpolate, or null when its
    // program state is not the plain built-in textured one.
    GLProgram* untintedProgramFor(GLProgramState* state);
    // Appends indices of the triangles being added (rebased onto the filled
    // vertices) once the filled triangles are no longer quads only; kept out
    // of the quad path.
    [[gnu::noinline]] void appendIndices(const GLushort* indices, int count);
    // Writes the fixed quad order into _indices for what was filled so far,
    // before the first triangles that are not quads join the arrays.
    void writeQuadIndicesSoFar();
    void uploadQuadIndices();

    Color4F _clearColor{0, 0, 0, 1};
    std::vector<int> _commandGroupStack;
    std::deque<RenderQueue> _renderGroups;
    // The queue on top of the group stack (growing a deque at its end keeps
    // references to its elements valid).
    RenderQueue* _currentQueue = nullptr;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    int _batchCount = 0;
    int64_t _prevMaterialID = -1;
    V3F_C4B_T2F _verts[VBO_SIZE];
    // Where the vertices of the batches pending come from: _verts, or a
    // render queue's store of ready triangles.
    const V3F_C4B_T2F* _uploadSource = _verts;
    GLushort _indices[INDEX_VBO_SIZE];
    GLuint _buffersVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    // Quads 0..n in the fixed order (0 1 2 3 2 1, plus four per quad),
    // uploaded once: a frame of quads never uploads indices.
    GLuint _quadIndexBuffer = 0;
    bool _quadsOnly = true;
    // Draws untinted runs of the built-in textured program; made on first
    // use, and not tried again when it fails to build.
    GLProgram* _untintedProgram = nullptr;
    bool _untintedProgramFailed = false;
    TriBatchToDraw* _triBatchesToDraw = nullptr;
    int _triBatchesToDrawCapacity = 0;
    int _filledVertex = 0;
    int _filledIndex = 0;
    bool _glViewAssigned = false;
    // batchOnly: draws are counted into _countedBatches, not made.
    bool _countingOnly = false;
    size_t _countedBatches = 0;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;
    GroupCommandManager* _groupCommandManager = nullptr;
    // Queues being drawn right now, outermost first: a group that names one
    // of them would draw itself forever.
    std::vector<const RenderQueue*> _visitingQueues;
};

} // namespace e2d
