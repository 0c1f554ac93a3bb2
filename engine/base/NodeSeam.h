#pragma once
// What the event dispatcher needs of a scene-graph node, kept behind a seam so
// that the dispatcher does not depend on the node tree. The node tree
// implements this interface (each call forwards to the Node's own operation)
// and installs one instance (see Seam.h); tests install fakes.
// With no seam installed every node counts as not running and childless.
// Main thread only.

#include "base/Seam.h"

#include <cstddef>
#include <vector>

namespace e2d {

class Node;

class NodeSeam : public Seam<NodeSeam> {
public:
    virtual ~NodeSeam() = default;

    virtual Node* getParent(Node* node) = 0;

    // Orders the children by local Z order, ties by order of arrival; the
    // dispatcher calls it before reading the children of a node.
    virtual void sortAllChildren(Node* node) = 0;
    virtual std::size_t getChildrenCount(Node* node) = 0;
    // May be null for a slot being removed; the walk skips such slots.
    virtual Node* getChildAt(Node* node, std::size_t index) = 0;

    virtual int getLocalZOrder(Node* node) = 0;
    virtual float getGlobalZOrder(Node* node) = 0;

    // True while the node is part of the running scene; listeners of a node
    // that is not running are filed paused.
    virtual bool isRunning(Node* node) = 0;

    // Which cameras draw the node (bit per camera flag); touch and mouse
    // dispatch test it against the hit-testing camera.
    virtual unsigned short getCameraMask(Node* node) = 0;

    // Touch and mouse hit testing runs once per camera of the running scene.
    // Fills `cameras` with a copy of the scene's cameras in render order
    // (empty when the node is not a scene), each held by a reference, so
    // that listeners may change or drop the scene's cameras while the
    // dispatcher walks the copy; releaseCameras gives the references back.
    virtual void getCameras(Node* scene, std::vector<Node*>& cameras) = 0;
    virtual void releaseCameras(std::vector<Node*>& cameras) = 0;
    virtual bool isVisible(Node* node) = 0;
    virtual unsigned short getCameraFlag(Node* camera) = 0;
    // Makes the camera the one listeners see as visiting; null clears it.
    virtual void setVisitingCamera(Node* camera) = 0;
};

} // namespace e2d
