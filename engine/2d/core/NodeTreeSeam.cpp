/*
 * Answers questions about nodes, scenes and cameras by asking the objects themselves. One shared
 * instance is put in place by installIfAbsent. A list filled by getCameras holds a reference on
 * each camera, so it has to go back through releaseCameras.
 */
#include "2d/core/NodeTreeSeam.h"

#include "2d/core/Camera.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"

namespace e2d {

void NodeTreeSeam::installIfAbsent()
{
    static NodeTreeSeam seam;
    static bool checked = false;
    // Looks just once, so a seam removed later is not replaced by this one.
    if (!checked) {
        checked = true;
        if (!NodeSeam::get()) {
            NodeSeam::install(&seam);
        }
    }
}

Node* NodeTreeSeam::getParent(Node* node)
{
    return node->getParent();
}

void NodeTreeSeam::sortAllChildren(Node* node)
{
    node->sortAllChildren();
}

std::size_t NodeTreeSeam::getChildrenCount(Node* node)
{
    return node->getChildrenCount();
}

Node* NodeTreeSeam::getChildAt(Node* node, std::size_t index)
{
    const Vector<Node*>& children = node->getChildren();
    // An index past the end gives null, as the list may shrink between calls.
    return index < children.size() ? children.at(index) : nullptr;
}

int NodeTreeSeam::getLocalZOrder(Node* node)
{
    return node->getLocalZOrder();
}

float NodeTreeSeam::getGlobalZOrder(Node* node)
{
    return node->getGlobalZOrder();
}

bool NodeTreeSeam::isRunning(Node* node)
{
    return node->isRunning();
}

unsigned short NodeTreeSeam::getCameraMask(Node* node)
{
    return node->getCameraMask();
}

void NodeTreeSeam::getCameras(Node* scene, std::vector<Node*>& cameras)
{
    cameras.clear();
    auto* asScene = dynamic_cast<Scene*>(scene);
    if (!asScene)
        return;
    const std::vector<Camera*>& list = asScene->getCameras();
    cameras.assign(list.begin(), list.end());
    // Keeps the cameras alive while the caller works through the list, even if the scene drops
    // one.
    for (Node* camera : cameras)
        camera->retain();
}

void NodeTreeSeam::releaseCameras(std::vector<Node*>& cameras)
{
    for (Node* camera : cameras)
        camera->release();
    cameras.clear();
}

bool NodeTreeSeam::isVisible(Node* node)
{
    return node->isVisible();
}

unsigned short NodeTreeSeam::getCameraFlag(Node* camera)
{
    auto* asCamera = dynamic_cast<Camera*>(camera);
    return asCamera ? asCamera->getCameraFlag() : 0;
}

void NodeTreeSeam::setVisitingCamera(Node* camera)
{
    auto* asCamera = dynamic_cast<Camera*>(camera);
    // A null or a node that is not a Camera clears the visiting camera and sets its flag to 0.
    Camera::setVisitingCamera(asCamera, asCamera ? asCamera->getCameraFlag() : 0);
}

} // namespace e2d
