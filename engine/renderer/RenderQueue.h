#pragma once
// One render queue: five sub-queues filed by global order and 3D-ness, and
// the GL depth/cull state saved while the queue draws.
//
// 2D triangles at global order 0 are drawn in the order they are filed (that
// sub-queue is never sorted), so they are made ready as they are filed: their
// vertices go through the model-view into the queue's own vertex store, and
// commands of one material filed one after another join one run. Drawing
// then reads the runs and the store, never the commands.

#include "math/Mat4.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace e2d {

class GLProgramState;
class TrianglesCommand;

class RenderQueue {
public:
    enum QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    // A queued command with the key it sorts by, read once when it is
    // queued so sorting never has to touch the commands themselves.
    struct Entry {
        float key;
        // For a run of ready triangles (command null): its index in runs().
        uint32_t run;
        RenderCommand* command;
    };

    // Triangles of one material filed one after another, their vertices
    // already transformed into the vertex store. Holds what drawing them
    // needs, as the last command of the run held it when it was filed.
    struct TriangleRun {
        enum Shape : uint8_t {
            ONE_COMMAND,  // one command's triangles, drawn whole
            SINGLE_QUADS, // one-quad commands (fixed order), may be drawn in parts
        };
        uint32_t materialID;
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint32_t firstIndex; // in the index store; quads keep none there
        uint32_t indexCount;
        // The vertex colours ANDed together; in a run of single quads either
        // every quad is opaque white or none is, so any part of the run
        // tests the same.
        uint32_t colours;
        Shape shape;
        bool quads; // indices are quads in the fixed order
        bool skipBatching;
        GLuint textureID;
        GLuint alphaTextureID;
        BlendFunc blend;
        GLProgramState* programState;
        Mat4 modelView;
    };

    // Inline: a frame files every drawn node's command. The sub-queues keep
    // their capacity across frames, so after the first frames a push is a
    // read of the command's first cache line and one store; 2D triangles at
    // order 0 also have their vertices transformed into the store here.
    void push_back(RenderCommand* command)
    {
        const float z = command->getGlobalOrder();
        if (z < 0)
            _commands[GLOBALZ_NEG].push_back({z, 0, command});
        else if (z > 0)
            _commands[GLOBALZ_POS].push_back({z, 0, command});
        else if (command->is3D())
            _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(
                {command->getDepth(), 0, command});
        else if (command->getType() == RenderCommand::Type::TRIANGLES_COMMAND)
            fileTriangles(command);
        else {
            settleLastFiled();
            _commands[GLOBALZ_ZERO].push_back({z, 0, command});
        }
    }
    // Takes the skip-batching flag of the triangles filed last as it is now:
    // it may be set after filing, and counts until the next command is filed
    // into the sub-queue or the queue is drawn.
    void settleLastFiled()
    {
        if (_lastFiled.command && _lastFiled.command->isSkipBatching() != _lastFiled.skipBatching)
            settleSkipBatching();
        _lastFiled.command = nullptr;
    }
    ssize_t size() const;
    void sort();
    void clear();
    std::vector<Entry>& getSubQueue(QueueGroup group) { return _commands[group]; }
    ssize_t getSubQueueSize(QueueGroup group) const { return static_cast<ssize_t>(_commands[group].size()); }

    void saveRenderState();
    void restoreRenderState();

    const std::vector<TriangleRun>& runs() const { return _runs; }
    // The transformed vertices of every run, and the indices of the runs
    // that are not quads (each relative to its run's first vertex).
    const V3F_C4B_T2F* storedVertices() const { return _vertices.data(); }
    const unsigned short* storedIndices() const { return _indices.data(); }

private:
    // Makes a 2D triangles command of global order 0 ready: joins it to the
    // run filed last when nothing came between and it can, else starts a run.
    void fileTriangles(RenderCommand* command);
    // The flag changed since filing: the run is mended to what it says now.
    void settleSkipBatching();

    std::vector<Entry> _commands[QUEUE_COUNT];
    std::vector<TriangleRun> _runs;
    // Grown, never shrunk: the used parts are counted apart, so a frame
    // writes over the last one's without clearing.
    std::vector<V3F_C4B_T2F> _vertices;
    std::vector<unsigned short> _indices;
    uint32_t _storedVertices = 0;
    uint32_t _storedIndices = 0;
    // The triangles command filed last, not yet settled: its run, its own
    // vertex colours ANDed together and its skip-batching flag when filed.
    struct LastFiled {
        const RenderCommand* command = nullptr;
        uint32_t run = 0;
        uint32_t colours = 0;
        bool skipBatching = false;
    } _lastFiled;
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

} // namespace e2d
