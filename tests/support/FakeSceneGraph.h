#pragma once
// A stand-in scene graph for dispatcher tests until the node tree exists:
// FakeNode carries what NodeSeam exposes, FakeSceneGraph installs itself as
// the node seam and as the director seam (running scene, scheduler, point
// conversion) for the lifetime of the object.

#include "base/DirectorSeam.h"
#include "base/NodeSeam.h"

#include <memory>
#include <vector>

namespace e2d::test {

struct FakeNode {
    FakeNode* parent = nullptr;
    std::vector<FakeNode*> children;
    int localZOrder = 0;
    float globalZOrder = 0.0f;
    bool running = true;
    bool visible = true;
    unsigned short cameraMask = 1;
    // Read when the node stands for a camera.
    unsigned short cameraFlag = 1;

    Node* node() { return reinterpret_cast<Node*>(this); }
    static FakeNode* of(Node* node) { return reinterpret_cast<FakeNode*>(node); }
};

class FakeSceneGraph : public NodeSeam, public DirectorSeam {
public:
    FakeSceneGraph();
    ~FakeSceneGraph() override;

    // A node owned by the graph; added under parent (arrival order) if given.
    FakeNode* make(FakeNode* parent = nullptr, int localZOrder = 0, float globalZOrder = 0.0f);

    FakeNode* runningScene = nullptr;
    Scheduler* scheduler = nullptr;
    // The running scene's cameras in render order; starts with one visible
    // camera of flag 1 (defaultCamera). visitingCamera is what the
    // dispatcher last set.
    std::vector<FakeNode*> cameras;
    FakeNode* defaultCamera = nullptr;
    FakeNode* visitingCamera = nullptr;

    Node* getParent(Node* node) override;
    void sortAllChildren(Node* node) override;
    std::size_t getChildrenCount(Node* node) override;
    Node* getChildAt(Node* node, std::size_t index) override;
    int getLocalZOrder(Node* node) override;
    float getGlobalZOrder(Node* node) override;
    bool isRunning(Node* node) override;
    unsigned short getCameraMask(Node* node) override;
    void getCameras(Node* scene, std::vector<Node*>& out) override;
    void releaseCameras(std::vector<Node*>& out) override { out.clear(); }
    bool isVisible(Node* node) override { return FakeNode::of(node)->visible; }
    unsigned short getCameraFlag(Node* camera) override { return FakeNode::of(camera)->cameraFlag; }
    void setVisitingCamera(Node* camera) override { visitingCamera = camera ? FakeNode::of(camera) : nullptr; }

    Scheduler* getScheduler() override { return scheduler; }
    Node* getRunningScene() override { return runningScene ? runningScene->node() : nullptr; }
    // Flips y in a 100-point-high view.
    Vec2 convertToGL(const Vec2& p) override { return Vec2(p.x, 100.0f - p.y); }

private:
    std::vector<std::unique_ptr<FakeNode>> _nodes;
    NodeSeam* _previousNodeSeam;
    DirectorSeam* _previousDirectorSeam;
};

} // namespace e2d::test
