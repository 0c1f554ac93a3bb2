#pragma once
// The root of a tree the director runs. It creates its default camera and
// renders the tree once per visible camera, in camera order (ties keep the
// order in which cameras joined). The default camera follows the director's
// projection. Main thread only.

#include "2d/core/Node.h"

#include <vector>

namespace e2d {

class BaseLight;
class Camera;
class EventListenerCustom;

class Scene : public Node {
public:
    // Content size = the director's window size.
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    ~Scene() override;

    bool init() override;
    bool initWithSize(const Size& size);
    // "<Scene | tag = %d>"
    std::string getDescription() const override;
    // Keeps the default camera.
    void removeAllChildren() override;

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // Sorted by render order when the order is dirty.
    const std::vector<Camera*>& getCameras();
    void setCameraOrderDirty() { _cameraOrderDirty = true; }
    // The lights under this scene while it runs, in the order they entered.
    const std::vector<BaseLight*>& getLights() const { return _lights; }
    void onProjectionChanged();

    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

protected:
    Scene();

    friend class BaseLight;
    friend class Camera;
    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _projectionListener = nullptr;
    std::vector<BaseLight*> _lights;
};

} // namespace e2d
