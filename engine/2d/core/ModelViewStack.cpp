#include "2d/core/ModelViewStack.h"

#include "base/Log.h"

#include <vector>

namespace e2d {

namespace {

// At namespace scope rather than behind a function-local guard: the
// traversal pushes and pops once per node.
std::vector<Mat4> s_nodeModelViewStack{Mat4::IDENTITY};

} // namespace

void ModelViewStack::push()
{
    std::vector<Mat4>& stack = s_nodeModelViewStack;
    stack.push_back(stack.back());
}

void ModelViewStack::pushAndLoad(const Mat4& matrix)
{
    s_nodeModelViewStack.push_back(matrix);
}

void ModelViewStack::pop()
{
    std::vector<Mat4>& stack = s_nodeModelViewStack;
    if (stack.size() <= 1) {
        log("ModelViewStack: pop refused: the stack holds only its base matrix");
        return;
    }
    stack.pop_back();
}

void ModelViewStack::load(const Mat4& matrix)
{
    s_nodeModelViewStack.back() = matrix;
}

const Mat4& ModelViewStack::top()
{
    return s_nodeModelViewStack.back();
}

std::size_t ModelViewStack::depth()
{
    return s_nodeModelViewStack.size();
}

void ModelViewStack::reset()
{
    s_nodeModelViewStack.assign(1, Mat4::IDENTITY);
}

} // namespace e2d
