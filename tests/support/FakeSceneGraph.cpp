/*
 * Answers the node and director seams from plain FakeNode fields that tests set directly. A Node
 * pointer handed out here is really a FakeNode pointer, so only nodes of this kind may be passed
 * back in. The graph installs itself in both seams when built and puts the previous ones back when
 * destroyed, so graphs with overlapping lifetimes must end in reverse order.
 */
#include "support/FakeSceneGraph.h"

#include <algorithm>

namespace e2d::test {

FakeSceneGraph::FakeSceneGraph()
    : _previousNodeSeam(NodeSeam::install(this)), _previousDirectorSeam(DirectorSeam::install(this))
{
    // Has no parent, so it is reachable through cameras but not as any node's child.
    defaultCamera = make();
    cameras.push_back(defaultCamera);
}

FakeSceneGraph::~FakeSceneGraph()
{
    NodeSeam::install(_previousNodeSeam);
    DirectorSeam::install(_previousDirectorSeam);
}

FakeNode* FakeSceneGraph::make(FakeNode* parent, int localZOrder, float globalZOrder)
{
    // Each node is allocated on its own, so pointers to it stay valid when the vector grows, until
    // the graph is destroyed.
    _nodes.push_back(std::make_unique<FakeNode>());
    FakeNode* n = _nodes.back().get();
    n->localZOrder = localZOrder;
    n->globalZOrder = globalZOrder;
    if (parent) {
        n->parent = parent;
        parent->children.push_back(n);
    }
    return n;
}

Node* FakeSceneGraph::getParent(Node* node)
{
    FakeNode* parent = FakeNode::of(node)->parent;
    return parent ? parent->node() : nullptr;
}

void FakeSceneGraph::sortAllChildren(Node* node)
{
    auto& children = FakeNode::of(node)->children;
    // Stable, so siblings with equal order keep their arrival order: A(1), B(0), C(1) becomes B,
    // A, C.
    std::stable_sort(children.begin(), children.end(),
                     [](const FakeNode* a, const FakeNode* b) { return a->localZOrder < b->localZOrder; });
}

std::size_t FakeSceneGraph::getChildrenCount(Node* node)
{
    return FakeNode::of(node)->children.size();
}

Node* FakeSceneGraph::getChildAt(Node* node, std::size_t index)
{
    // The index is not checked here; it must be below getChildrenCount.
    FakeNode* child = FakeNode::of(node)->children[index];
    return child ? child->node() : nullptr;
}

int FakeSceneGraph::getLocalZOrder(Node* node)
{
    return FakeNode::of(node)->localZOrder;
}

float FakeSceneGraph::getGlobalZOrder(Node* node)
{
    return FakeNode::of(node)->globalZOrder;
}

bool FakeSceneGraph::isRunning(Node* node)
{
    return FakeNode::of(node)->running;
}

unsigned short FakeSceneGraph::getCameraMask(Node* node)
{
    return FakeNode::of(node)->cameraMask;
}

void FakeSceneGraph::getCameras(Node* /*scene*/, std::vector<Node*>& out)
{
    out.clear();
    for (FakeNode* camera : cameras)
        out.push_back(camera->node());
}

} // namespace e2d::test
