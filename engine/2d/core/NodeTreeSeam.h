#pragma once
// The node tree's answer to the event dispatcher's NodeSeam: each call
// forwards to the Node's own operation. The first node ever made installs
// it when no other seam is in place.

#include "base/NodeSeam.h"

namespace e2d {

class NodeTreeSeam : public NodeSeam {
public:
    static void installIfAbsent();

    Node* getParent(Node* node) override;
    void sortAllChildren(Node* node) override;
    std::size_t getChildrenCount(Node* node) override;
    Node* getChildAt(Node* node, std::size_t index) override;
    int getLocalZOrder(Node* node) override;
    float getGlobalZOrder(Node* node) override;
    bool isRunning(Node* node) override;
    unsigned short getCameraMask(Node* node) override;
    void getCameras(Node* scene, std::vector<Node*>& cameras) override;
    void releaseCameras(std::vector<Node*>& cameras) override;
    bool isVisible(Node* node) override;
    unsigned short getCameraFlag(Node* camera) override;
    void setVisitingCamera(Node* camera) override;
};

} // namespace e2d
