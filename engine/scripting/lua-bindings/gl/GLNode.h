#pragma once
// A node that draws nothing itself: when the renderer reaches it in a
// frame, it calls the node's script draw handler (handler type 20 in
// ScriptHandlerMgr) with the node's model-view matrix and the draw flags, and
// the handler issues its own GL and immediate drawing calls. The handler runs
// inside the renderer, in the state the commands before it left; the state
// the engine keeps track of (program, texture bindings, buffers, frame buffer,
// viewport, blending, depth and scissor tests, enabled attribute arrays) is
// put back afterwards, so the handler may bind what it likes. Main thread
// only.

#include "2d/core/Node.h"
#include "renderer/CustomCommand.h"

namespace e2d {

class GLNode : public Node {
public:
    // Autoreleased; null when it cannot be allocated.
    static GLNode* create();
    ~GLNode() override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    // Runs the draw handler, when the node has one.
    void onDraw(const Mat4& transform, std::uint32_t flags);

protected:
    GLNode() = default;

private:
    CustomCommand _customCommand;
};

} // namespace e2d
