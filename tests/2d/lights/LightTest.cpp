// Lights: direction from rotation, the scene's light list, and the light
// uniforms reaching a lit draw, read back in pixels.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/Scene.h"
#include "2d/lights/AmbientLight.h"
#include "2d/lights/DirectionLight.h"
#include "2d/lights/LightUniforms.h"
#include "2d/lights/PointLight.h"
#include "2d/lights/SpotLight.h"
#include "base/GLCalls.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace e2d {
namespace {

using LightTest = test::DirectorFixture;

// Compares each axis on its own against a strict limit. A NaN component makes its comparison
// false, so a direction spoilt by a bad normalisation fails the test instead of slipping through.
bool nearVec3(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

TEST_F(LightTest, DirectionsBecomeRotationsAndBack)
{
    DirectionLight* forward = DirectionLight::create(Vec3(0, 0, -1), Color3B::WHITE);
    // Looking down negative z is the unrotated state, so this direction gives no rotation at all.
    EXPECT_TRUE(nearVec3(forward->getRotation3D(), Vec3(0, 0, 0)));
    DirectionLight* right = DirectionLight::create(Vec3(1, 0, 0), Color3B::WHITE);
    // Turning negative z by -90 degrees about the y axis gives positive x. The tolerance is in
    // degrees.
    EXPECT_NEAR(right->getRotation3D().y, -90.0f, 1e-3f);

    // The list covers the axes, straight down, where there is no horizontal heading to take an
    // angle from, and vectors that are not of unit length. The getter returns a unit vector: (1,
    // 2, -3) has length of about 3.742 and comes back as roughly (0.267, 0.535, -0.802).
    for (const Vec3& d : {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(1, 2, -3), Vec3(-4, 1, 2)}) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        Vec3 expected = d;
        expected.normalize();
        DirectionLight* light = DirectionLight::create(d, Color3B::WHITE);
        EXPECT_TRUE(nearVec3(light->getDirection(), expected));
        // The spot light also has a position, which must not affect its direction.
        SpotLight* spot = SpotLight::create(d, Vec3(1, 2, 3), Color3B::WHITE, 0.2f, 0.5f, 100.0f);
        EXPECT_TRUE(nearVec3(spot->getDirection(), expected));
    }
}

TEST_F(LightTest, KindsAndTheirSettings)
{
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(1, 2, 3), Color3B(1, 2, 3), 0.25f, 0.5f, 40.0f);
    EXPECT_EQ(spot->getLightType(), LightType::SPOT);
    EXPECT_EQ(spot->getPosition3D(), Vec3(1, 2, 3));
    EXPECT_EQ(spot->getColor(), Color3B(1, 2, 3));
    // The angles go in as radians and are read back as cosines. The narrower inner cone therefore
    // has the larger value, about 0.969 against 0.878 for the outer one.
    EXPECT_FLOAT_EQ(spot->getCosInnerAngle(), std::cos(0.25f));
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), std::cos(0.5f));
    EXPECT_FLOAT_EQ(spot->getRange(), 40.0f);
    PointLight* point = PointLight::create(Vec3(4, 5, 6), Color3B::WHITE, 9.0f);
    EXPECT_EQ(point->getLightType(), LightType::POINT);
    EXPECT_FLOAT_EQ(point->getRange(), 9.0f);
    AmbientLight* ambient = AmbientLight::create(Color3B(7, 8, 9));
    EXPECT_EQ(ambient->getLightType(), LightType::AMBIENT);
    EXPECT_FLOAT_EQ(ambient->getIntensity(), 1.0f);
    // The default flag of 1 is what makes a light match a mask of 1, as used by the lit square
    // further down.
    EXPECT_EQ(ambient->getLightFlag(), 1);
    EXPECT_TRUE(ambient->isEnabled());
    EXPECT_EQ(DirectionLight().getLightType(), LightType::DIRECTIONAL);
}

TEST_F(LightTest, LightsListThemselvesWhileTheirSceneRuns)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    runFrames(1);

    AmbientLight* light = AmbientLight::create(Color3B::WHITE);
    scene->addChild(light);
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{light}));
    // Called directly, without removing the light from its parent: the list follows entering and
    // exiting, not parentage.
    light->onExit();
    EXPECT_TRUE(scene->getLights().empty());
    light->onEnter();
    light->onEnter(); // entering twice lists it once
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{light}));

    // Under a node that is not in a scene: listed once the subtree enters.
    Node* holder = Node::create();
    PointLight* point = PointLight::create(Vec3::ZERO, Color3B::WHITE, 1.0f);
    holder->addChild(point);
    EXPECT_EQ(scene->getLights().size(), 1u);
    scene->addChild(holder);
    // The list keeps the order in which the lights entered, so the point light comes second.
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{light, point}));
    scene->removeChild(light);
    EXPECT_EQ(scene->getLights(), (std::vector<BaseLight*>{point}));
}

// A 100 x 100 square facing the viewer, drawn with the lit colour program
// and the light uniforms of its scene.
class LitSquare : public Node {
public:
    static LitSquare* create(unsigned int lightMask)
    {
        // The node is returned autoreleased, so it must be added to a parent to outlive the
        // current pool.
        auto* node = new LitSquare();
        node->_lightMask = lightMask;
        node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionNormal"));
        node->getGLProgramState()->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
        node->autorelease();
        return node;
    }

    // Works in two steps. The light uniforms are gathered now, while the visiting camera is known,
    // and the GL calls wait in a command until the renderer runs it. The node must be in a scene,
    // because the lights are read from there.
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        Camera* camera = Camera::getVisitingCamera();
        _lights.update(getScene()->getLights(), _lightMask, camera->getViewMatrix());
        _lights.applyTo(getGLProgramState());
        _command.init(_globalZOrder, transform, flags);
        // The transform is captured by value because the reference may no longer be valid when the
        // command runs. The command itself is a member since the renderer is given its address.
        _command.func = [this, transform]() {
            GLProgramState* state = getGLProgramState();
            state->apply(transform);
            GLProgram* program = state->getGLProgram();
            const GLint position = glc::getAttribLocation(program->getProgram(), "a_position");
            const GLint normal = glc::getAttribLocation(program->getProgram(), "a_normal");
            // Strip order: lower left, lower right, upper left, upper right. The first three
            // corners make one triangle and the last three the other.
            const GLfloat positions[] = {0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 100, 0};
            const GLfloat normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
            // The vertices are read straight from the local arrays. With a buffer bound, the
            // pointers below would be taken as offsets into it, so both the vertex array object
            // and the buffer are unbound first.
            GL::bindVAO(0);
            glc::bindBuffer(GL_ARRAY_BUFFER, 0);
            // Brings the state cache to no enabled attributes. The two arrays are then enabled
            // behind its back and disabled again after the draw, so that cache and GL still agree.
            GL::enableVertexAttribs(0);
            glc::enableVertexAttribArray(static_cast<GLuint>(position));
            glc::enableVertexAttribArray(static_cast<GLuint>(normal));
            glc::vertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 0, positions);
            glc::vertexAttribPointer(static_cast<GLuint>(normal), 3, GL_FLOAT, GL_FALSE, 0, normals);
            // Overwrites the target, so the pixel read back is the shader's output with no
            // background mixed in.
            GL::blendFunc(GL_ONE, GL_ZERO);
            glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glc::disableVertexAttribArray(static_cast<GLuint>(normal));
            glc::disableVertexAttribArray(static_cast<GLuint>(position));
        };
        renderer->addCommand(&_command);
    }

    LightUniforms _lights;

private:
    unsigned int _lightMask = 1;
    CustomCommand _command;
};

TEST_F(LightTest, TheSceneLightsReachALitDraw)
{
    struct Case {
        const char* name;
        bool directionalEnabled;
        int directionalFlag;
        float intensity;
        // Red is in the top byte. 0x408000FF is red 64 from the ambient light, green 128 from the
        // directional one, no blue and full alpha; at half intensity green falls to 64, which is
        // 0x40.
        std::uint32_t expected; // RGBA
    };
    // Ambient (64, 0, 0) plus a light of (0, 128, 0) falling straight on
    // the square; u_color is white.
    const std::vector<Case> cases = {
        {"ambient and directional", true, 1, 1.0f, 0x408000FF},
        {"the directional light at half intensity", true, 1, 0.5f, 0x404000FF},
        {"disabled directional light", false, 1, 1.0f, 0x400000FF},
        {"a light flag outside the mask", true, 2, 1.0f, 0x400000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        // The mask is 1, so a light with flag 2 shares no bit with it and adds nothing.
        LitSquare* square = LitSquare::create(1);
        square->setPosition(50, 50);
        scene->addChild(square);
        scene->addChild(AmbientLight::create(Color3B(64, 0, 0)));
        DirectionLight* sun = DirectionLight::create(Vec3(0, 0, -1), Color3B(0, 128, 0));
        sun->setEnabled(c.directionalEnabled);
        sun->setLightFlag(c.directionalFlag);
        sun->setIntensity(c.intensity);
        scene->addChild(sun);
        // Only the first case starts the director; the later ones replace the scene left by the
        // case before.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(2);
        EXPECT_TRUE(test::GLTestContext::near(pixel(100, 156), c.expected, 3))
            << std::hex << pixel(100, 156) << " expected " << c.expected;
        // A point outside the square must stay black, so the lit colour cannot come from a cleared
        // background.
        EXPECT_TRUE(test::GLTestContext::near(pixel(10, 10), 0x000000FF, 3)) << std::hex << pixel(10, 10);
    }
}

TEST_F(LightTest, UniformsAreInTheDrawingCamerasEyeSpace)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    runFrames(1);
    PointLight* point = PointLight::create(Vec3(10, 20, 30), Color3B(255, 0, 0), 50.0f);
    scene->addChild(point);
    LightUniforms uniforms;
    Mat4 view;
    // The view matrix moves the world opposite to the eye: (10, 20, 30) minus (10, 20, 30) puts
    // the light at the origin of eye space.
    Mat4::createTranslation(-10, -20, -30, &view); // an eye at the light
    uniforms.update(scene->getLights(), 1, view);
    // One slot of each kind; the point light sits at the eye, the unused
    // directional slot stays black.
    ASSERT_EQ(uniforms.getPointPositions().size(), 1u);
    EXPECT_TRUE(nearVec3(uniforms.getPointPositions()[0], Vec3(0, 0, 0)));
    EXPECT_FLOAT_EQ(uniforms.getPointRangeInverses()[0], 1.0f / 50.0f);
    // The slot exists although the scene has no directional light, so the black colour is what
    // keeps it from adding anything.
    ASSERT_EQ(uniforms.getDirectionalColors().size(), 1u);
    EXPECT_EQ(uniforms.getDirectionalColors()[0], Vec3(0, 0, 0));
    EXPECT_EQ(uniforms.getAmbientColor(), Vec3(0, 0, 0));

    // A light outside the mask is left out.
    uniforms.update(scene->getLights(), 2, view);
    // The same object is updated again, so the 1/50 from the first update must be cleared. A range
    // inverse of 0 marks the slot as unused.
    EXPECT_FLOAT_EQ(uniforms.getPointRangeInverses()[0], 0.0f);
}

} // namespace
} // namespace e2d
