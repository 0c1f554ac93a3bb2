#pragma once
// The model-view matrix stack of the node traversal: visit pushes each
// node's model-view and pops it after the children; the Director reads and
// loads the same stack through its MODELVIEW matrix calls, and the renderer
// reads its top through RenderDirectorSeam.
// The stack always holds at least one matrix (the identity at start): a pop
// that would empty it is refused with a log line.
// Main thread only.

#include "math/Mat4.h"

#include <cstddef>

namespace e2d {

class ModelViewStack {
public:
    static void push();
    // push then load in one step (the traversal's per-node call).
    static void pushAndLoad(const Mat4& matrix);
    static void pop();
    static void load(const Mat4& matrix);
    static const Mat4& top();
    static std::size_t depth();
    // Back to the identity alone.
    static void reset();
};

} // namespace e2d
