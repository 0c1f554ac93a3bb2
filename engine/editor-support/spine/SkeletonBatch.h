#pragma once
// The process-wide pool of triangle commands every skeleton renderer draws
// through. Each drawn attachment takes the next command of the pool and a
// copy of its vertices, so one attachment can be drawn by several skeletons
// in a frame. The pool only grows; after every drawn frame
// ("director_after_draw") its cursor returns to the first command and the
// commands are reused. When the director resets (its listeners go) the
// cursor returns as well and the pool listens again on the next draw.
//
// Main thread only.

#include "renderer/TrianglesCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace e2d {
class EventListenerCustom;
class GLProgramState;
class Renderer;
class Texture2D;
} // namespace e2d

namespace spine {

class SkeletonBatch {
public:
    class Command {
    public:
        virtual ~Command() = default;

        e2d::TrianglesCommand trianglesCommand;
        // The vertices point into the copy below; the indices are borrowed
        // from the attachment.
        e2d::TrianglesCommand::Triangles triangles;
        std::unique_ptr<Command> next;

    private:
        friend class SkeletonBatch;
        std::vector<e2d::V3F_C4B_T2F> _vertexCopy;
    };

    // Made on first use; lives until the process ends.
    static SkeletonBatch* getInstance();

    // Copies the vertices into the next pooled command, initialises it and
    // queues it on the renderer.
    void addCommand(e2d::Renderer* renderer, float globalZOrder, e2d::Texture2D* texture,
                    e2d::GLProgramState* programState, const e2d::BlendFunc& blendFunc,
                    const e2d::TrianglesCommand::Triangles& triangles, const e2d::Mat4& transform, std::uint32_t flags);

    // Commands in the pool, and those handed out since the last reset.
    std::size_t getCommandCount() const;
    std::size_t getUsedCommandCount() const;
    // The index-th command of the pool (null past its end).
    const Command* getCommand(std::size_t index) const;

    virtual ~SkeletonBatch();
    SkeletonBatch(const SkeletonBatch&) = delete;
    SkeletonBatch& operator=(const SkeletonBatch&) = delete;

protected:
    SkeletonBatch();

private:
    void listenToDirector();
    void rewind();

    std::unique_ptr<Command> _firstCommand;
    Command* _currentCommand = nullptr;
    bool _listening = false;
};

} // namespace spine
