#pragma once
// A RenderDirectorSeam for renderer tests: plain fields holding the answers
// a renderer gets without a director (identity matrices, frame 0, 1/60 s,
// scale 1, no visiting camera, everything visible). Installs itself for its
// lifetime; tests change the fields they care about.

#include "math/Mat4.h"
#include "renderer/RenderDirectorSeam.h"

#include <vector>

namespace e2d::test {

class FakeRenderDirector : public RenderDirectorSeam {
public:
    FakeRenderDirector() : _previous(RenderDirectorSeam::install(this)) {}
    ~FakeRenderDirector() override { RenderDirectorSeam::install(_previous); }
    FakeRenderDirector(const FakeRenderDirector&) = delete;
    FakeRenderDirector& operator=(const FakeRenderDirector&) = delete;

    std::size_t getProjectionMatrixStackSize() const override { return projections.size(); }
    const Mat4& getProjectionMatrix(std::size_t index) const override
    {
        return index < projections.size() ? projections[index] : Mat4::IDENTITY;
    }
    const Mat4& getModelViewMatrix() const override { return modelView; }
    unsigned int getTotalFrames() const override { return totalFrames; }
    float getAnimationInterval() const override { return animationInterval; }
    void resetMatrixStack() override { ++matrixStackResets; }
    bool getVisitingCameraDepth(const Mat4&, float* depth) const override
    {
        if (!cameraVisiting)
            return false;
        *depth = cameraDepth;
        return true;
    }
    bool checkVisibility(const Mat4&, const Size&) override { return visible; }
    float getContentScaleFactor() const override { return contentScaleFactor; }
    EventDispatcher* getEventDispatcher() override { return eventDispatcher; }

    std::vector<Mat4> projections{Mat4::IDENTITY};
    Mat4 modelView = Mat4::IDENTITY;
    unsigned int totalFrames = 0;
    float animationInterval = 1.0f / 60.0f;
    int matrixStackResets = 0;
    bool cameraVisiting = false;
    float cameraDepth = 0.0f;
    bool visible = true;
    float contentScaleFactor = 1.0f;
    EventDispatcher* eventDispatcher = nullptr;

private:
    RenderDirectorSeam* _previous;
};

} // namespace e2d::test
