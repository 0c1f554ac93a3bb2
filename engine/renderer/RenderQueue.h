#pragma once
// One render queue: five sub-queues filed by global order and 3D-ness, and
// the GL depth/cull state saved while the queue draws.

#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <vector>

namespace e2d {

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
        RenderCommand* command;
    };

    // Inline: a frame files every drawn node's command. The sub-queues keep
    // their capacity across frames, so after the first frames a push is a
    // read of the command's first cache line and one store.
    void push_back(RenderCommand* command)
    {
        const float z = command->getGlobalOrder();
        if (z < 0)
            _commands[GLOBALZ_NEG].push_back({z, command});
        else if (z > 0)
            _commands[GLOBALZ_POS].push_back({z, command});
        else if (command->is3D())
            _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back({command->getDepth(), command});
        else
            _commands[GLOBALZ_ZERO].push_back({z, command});
    }
    ssize_t size() const;
    void sort();
    void clear();
    std::vector<Entry>& getSubQueue(QueueGroup group) { return _commands[group]; }
    ssize_t getSubQueueSize(QueueGroup group) const { return static_cast<ssize_t>(_commands[group].size()); }

    void saveRenderState();
    void restoreRenderState();

private:
    std::vector<Entry> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

} // namespace e2d
