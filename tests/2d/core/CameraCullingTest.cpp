/*
 * Checks which objects are skipped as off screen, for the pass of whichever camera is set as the
 * visiting one. Tests run a scene for one frame, set the visiting camera by hand, and then ask
 * about a transform and a size without drawing anything. The visiting camera is static state
 * shared by all tests, so it is cleared after each one.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/Scene.h"
#include "renderer/Renderer.h"

namespace e2d {
namespace {

using test::DirectorFixture;

class CameraCullingTest : public DirectorFixture {
protected:
    void TearDown() override
    {
        // Cleared before the base tears down, so the static pointer does not outlive the scene's
        // camera.
        Camera::setVisitingCamera(nullptr, 0);
        DirectorFixture::TearDown();
    }

    Scene* runScene()
    {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        runFrames(1);
        return scene;
    }

    // The scale applies first and the move second, so x and y are not scaled themselves.
    static Mat4 placed(float x, float y, float scale = 1.0f)
    {
        Mat4 translation, scaling;
        Mat4::createTranslation(x, y, 0, &translation);
        Mat4::createScale(scale, scale, 1, &scaling);
        return translation * scaling;
    }
};

TEST_F(CameraCullingTest, TheDefaultCameraCullsAgainstTheVisibleAreaGrownByHalfExtents)
{
    Scene* scene = runScene();
    Camera* camera = scene->getDefaultCamera();
    Camera::setVisitingCamera(camera, camera->getCameraFlag());
    ASSERT_TRUE(Camera::isDefaultCameraVisiting());

    // The view shows 0..256 in both directions.
    struct Case {
        const char* label;
        Mat4 transform;
        Size size;
        bool visible;
    };
    // The transform places the object's lower left corner. At x = -60 and 100 wide, the centre is
    // -10 and the half extent 50, so it reaches in to 40. At -30 and 10 wide it ends at -20,
    // outside. Scaled by 4, a width of 20 becomes 80 and reaches from -60 to 20; unscaled it would
    // end at -40.
    const Case cases[] = {
        {"inside", placed(100, 100), Size(10, 10), true},
        {"far outside", placed(-1000, -1000), Size(10, 10), false},
        {"centre left of the view, extent reaching in", placed(-60, 100), Size(100, 10), true},
        {"centre left of the view, extent short of it", placed(-30, 100), Size(10, 10), false},
        {"scaled up: the extent grows with the transform", placed(-60, 100, 4), Size(20, 10), true},
        {"above the view", placed(100, 300), Size(10, 10), false},
        {"empty size at the origin", placed(0, 0), Size(0, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Camera::isVisibleInPass(c.transform, c.size), c.visible) << c.label;
        // The renderer's answer goes through the director to the same test.
        EXPECT_EQ(director->getRenderer()->checkVisibility(c.transform, c.size), c.visible) << c.label;
    }
}

TEST_F(CameraCullingTest, OtherCamerasAndNoPassDrawEverything)
{
    Scene* scene = runScene();
    const Mat4 farAway = placed(-1000, -1000);

    EXPECT_TRUE(Camera::isVisibleInPass(farAway, Size(10, 10))); // no pass running

    Camera* other = Camera::createOrthographic(256, 256, -1024, 1024);
    scene->addChild(other);
    Camera::setVisitingCamera(other, other->getCameraFlag());
    EXPECT_FALSE(Camera::isDefaultCameraVisiting());
    EXPECT_TRUE(Camera::isVisibleInPass(farAway, Size(10, 10)));

    Camera* camera = scene->getDefaultCamera();
    Camera::setVisitingCamera(camera, camera->getCameraFlag());
    // The same object is now culled, so the earlier answer came from the other camera and not from
    // the object's position.
    EXPECT_FALSE(Camera::isVisibleInPass(farAway, Size(10, 10)));

    Camera::setVisitingCamera(nullptr, 0);
    EXPECT_FALSE(Camera::isDefaultCameraVisiting());
    EXPECT_TRUE(Camera::isVisibleInPass(farAway, Size(10, 10)));
}

} // namespace
} // namespace e2d
