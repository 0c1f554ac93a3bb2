/*
 * Hands out triangle commands from a singly linked list that is reused frame after frame.
 * addCommand fills the command under the cursor, queues it and moves the cursor on, appending a
 * node at the list's end; the director's after-draw event sends the cursor back to the head. A
 * command's vertex copy therefore holds until that command is handed out again.
 */
#include "editor-support/spine/SkeletonBatch.h"

#include "2d/core/Director.h"
#include "base/events/EventDispatcher.h"
#include "renderer/Renderer.h"

namespace spine {

SkeletonBatch* SkeletonBatch::getInstance()
{
    // A subclass only to reach the protected constructor.
    struct Instance : SkeletonBatch {};
    static Instance instance;
    return &instance;
}

SkeletonBatch::SkeletonBatch() : _firstCommand(std::make_unique<Command>())
{
    _currentCommand = _firstCommand.get();
    listenToDirector();
}

SkeletonBatch::~SkeletonBatch()
{
    // Unlink iteratively: a long list must not recurse through destructors.
    std::unique_ptr<Command> command = std::move(_firstCommand);
    // The move assignment detaches next before it deletes the old node, so each node dies with an
    // empty next.
    while (command)
        command = std::move(command->next);
}

void SkeletonBatch::listenToDirector()
{
    // Tried at construction and again on every addCommand, because the director may not exist yet
    // when the pool is made. The flag prevents registering twice.
    if (_listening || !e2d::Director::hasInstance())
        return;
    e2d::EventDispatcher* dispatcher = e2d::Director::getInstance()->getEventDispatcher();
    if (!dispatcher)
        return;
    dispatcher->addCustomEventListener(e2d::Director::EVENT_AFTER_DRAW, [this](e2d::EventCustom*) { rewind(); });
    // A reset drops every listener of the dispatcher: listen again on the
    // next draw.
    dispatcher->addCustomEventListener(e2d::Director::EVENT_RESET, [this](e2d::EventCustom*) {
        rewind();
        _listening = false;
    });
    _listening = true;
}

void SkeletonBatch::rewind()
{
    _currentCommand = _firstCommand.get();
}

void SkeletonBatch::addCommand(e2d::Renderer* renderer, float globalZOrder, e2d::Texture2D* texture,
                               e2d::GLProgramState* programState, const e2d::BlendFunc& blendFunc,
                               const e2d::TrianglesCommand::Triangles& triangles, const e2d::Mat4& transform,
                               std::uint32_t flags)
{
    listenToDirector();
    Command* command = _currentCommand;
    // The copy keeps its capacity from frame to frame.
    command->_vertexCopy.assign(triangles.verts, triangles.verts + triangles.vertCount);
    // Read after assign, which may have moved the buffer.
    command->triangles.verts = command->_vertexCopy.data();
    command->triangles.vertCount = triangles.vertCount;
    command->triangles.indices = triangles.indices;
    command->triangles.indexCount = triangles.indexCount;
    // Takes the command's own triangles, not the caller's, so another skeleton rewriting the same
    // attachment cannot alter this draw.
    command->trianglesCommand.init(globalZOrder, texture, programState, blendFunc, command->triangles, transform,
                                   flags);
    if (renderer)
        renderer->addCommand(&command->trianglesCommand);
    // Extending before advancing keeps the cursor non-null: after the first draw the pool holds 2
    // commands, 1 of them used.
    if (!command->next)
        command->next = std::make_unique<Command>();
    _currentCommand = command->next.get();
}

std::size_t SkeletonBatch::getCommandCount() const
{
    std::size_t count = 0;
    for (const Command* c = _firstCommand.get(); c; c = c->next.get())
        ++count;
    return count;
}

// Counts the nodes ahead of the cursor: after three draws it stands on the fourth node and the
// result is 3.
std::size_t SkeletonBatch::getUsedCommandCount() const
{
    std::size_t count = 0;
    for (const Command* c = _firstCommand.get(); c && c != _currentCommand; c = c->next.get())
        ++count;
    return count;
}

const SkeletonBatch::Command* SkeletonBatch::getCommand(std::size_t index) const
{
    const Command* c = _firstCommand.get();
    for (; c && index > 0; --index)
        c = c->next.get();
    return c;
}

} // namespace spine
