/*
 * Covers the order in which a scene's cameras draw, the brushes that fill their background,
 * clearing of frame buffers and cube map textures. Most tests set up engine objects, run a frame
 * or issue a draw, and read back a pixel packed as red, green, blue, alpha from the highest byte
 * down. Others compare GL state or face counts. GL state is shared by everything drawn in the
 * context, so the tests set what they depend on first.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/core/Camera.h"
#include "2d/core/CameraBackgroundColorBrush.h"
#include "2d/core/CameraBackgroundSkyBoxBrush.h"
#include "2d/core/FrameBuffer.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCube.h"
#include "base/GLCalls.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestContext.h"
#include "support/TempTree.h"

#include <png.h>

namespace e2d {
namespace {

using test::DirectorFixture;

class CameraTest : public DirectorFixture {};

TEST_F(CameraTest, RenderOrderDepthAndMembership)
{
    Scene* scene = Scene::create();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(scene->getCameras().empty());                  // not entered yet
    Camera* late = Camera::create();                           // depth 0, joins after the default
    Camera* early = Camera::createPerspective(60, 1, 1, 1000); // depth -1
    EXPECT_EQ(early->getDepth(), -1);
    scene->addChild(late);
    scene->addChild(early);
    director->runWithScene(scene);
    runFrames(1);
    // Lower depth comes first, and cameras of equal depth keep the order in which they joined:
    // `early` has -1, while the default camera and `late` both have 0.
    std::vector<Camera*> order = scene->getCameras();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], early);
    EXPECT_EQ(order[1], scene->getDefaultCamera());
    EXPECT_EQ(order[2], late);
    EXPECT_EQ(late->getRenderOrder(), 127 * 256);
    // Exit and re-enter keeps one entry.
    late->retain();
    // The extra reference taken before this keeps the camera alive while it has no parent.
    scene->removeChild(late);
    scene->addChild(late);
    late->release();
    EXPECT_EQ(scene->getCameras().size(), 3u);
    // removeAllChildren keeps the default camera, re-entered.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    // Both added cameras have left the list along with their nodes.
    EXPECT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
}

TEST_F(CameraTest, AnInvisibleCameraIsSkippedAndOrderFollowsDepth)
{
    Scene* scene = Scene::create();
    // Both brushes are opaque and fill the view, so the pixel shows whichever camera painted last:
    // 0xFF0000FF is the default camera's red, 0x0000FFFF the second one's blue.
    scene->getDefaultCamera()->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 1.0f));
    Camera* second = Camera::create();
    second->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(0, 0, 1, 1), 1.0f));
    scene->addChild(second);
    director->runWithScene(scene);
    runFrames(1);
    // The later camera (same depth, joined later) paints last.
    EXPECT_TRUE(test::GLTestContext::near(pixel(10, 10), 0x0000FFFFu)) << std::hex << pixel(10, 10);
    second->setVisible(false);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(10, 10), 0xFF0000FFu)) << std::hex << pixel(10, 10);
    // A negative depth sorts before the default camera.
    second->setVisible(true);
    // Blue is now painted first and red covers it, so the result looks the same as with the camera
    // hidden, but for another reason.
    second->setDepth(-1);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(10, 10), 0xFF0000FFu)) << std::hex << pixel(10, 10);
}

TEST_F(CameraTest, BrushesKeepDepthStateAndTheDefaultBrushLeavesColour)
{
    auto* depth = CameraBackgroundBrush::createDepthBrush(1.0f);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_EQ(CameraBackgroundBrush::createNoneBrush()->getBrushType(), CameraBackgroundBrush::BrushType::NONE);
    glDisable(GL_DEPTH_TEST);
    // This function and the mask below differ from GL's initial values, so a brush that reset the
    // state instead of restoring it would be noticed. The green clear gives the colour check
    // something to compare with.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    depth->drawBackground(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    // Starts as the opposite of the expected value, so a query that wrote nothing would fail the
    // test.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    // Colour untouched by the depth brush.
    EXPECT_TRUE(test::GLTestContext::near(pixel(5, 5), 0x00FF00FFu)) << std::hex << pixel(5, 5);

    auto* sky = CameraBackgroundSkyBoxBrush::create();
    ASSERT_NE(sky, nullptr);
    // No faces were given, and the brush still counts as valid until it is switched off.
    EXPECT_TRUE(sky->isValid());
    sky->setActived(false);
    EXPECT_FALSE(sky->isValid());
}

TEST_F(CameraTest, AFrameBufferCameraSortsFirstAndClearAllFBOsUsesTheClearColour)
{
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), 0u); // a pbuffer's own frame buffer
    Camera* camera = Camera::create();
    camera->setFrameBufferObject(fbo);
    // Zero is below the 127 * 256 that a plain camera of depth 0 gets in the first test, so
    // cameras with a frame buffer draw earlier.
    EXPECT_EQ(camera->getRenderOrder(), 0);
    director->setClearColor(Color4F(1, 1, 0, 1));
    experimental::FrameBuffer::clearAllFBOs();
    EXPECT_TRUE(test::GLTestContext::near(pixel(3, 3), 0xFFFF00FFu)) << std::hex << pixel(3, 3);
    // Zero is the expected answer, so the variable starts at a value that a failed query would
    // leave behind.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

// Writes a 4 x 4 PNG of a single colour. With alpha each pixel takes four bytes, 64 in all;
// without it the file is grey, one byte per pixel, and only `r` is used.
void cubeWriteFace(const std::string& path, unsigned char r, unsigned char g, unsigned char b, bool alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 4;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 16; ++i) {
        if (alpha) {
            pixels.insert(pixels.end(), {r, g, b, 255});
        } else {
            pixels.push_back(r);
        }
    }
    // A row stride of 0 tells libpng that the rows are packed without gaps, which matches how the
    // vector was filled.
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
}

TEST_F(CameraTest, CubeTexturesTakeSixFacesAndConvertGrey)
{
    test::TempTree tree;
    std::vector<std::string> faces;
    for (int i = 0; i < 6; ++i) {
        std::string path = tree.path("face" + std::to_string(i) + ".png");
        // The grey face has one channel where the other five have four, so the count of six below
        // also requires it to be converted.
        cubeWriteFace(path, static_cast<unsigned char>(40 * i), 10, 20, i != 5); // the last face is grey
        faces.push_back(path);
    }
    TextureCube* cube = TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube->getName(), 0u);
    EXPECT_EQ(cube->getLoadedFaceCount(), 6);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A face that cannot be read does not prevent the cube from being made; the loaded count is
    // what tells the two cases apart.
    TextureCube* missing = TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], tree.path("none.png"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getLoadedFaceCount(), 5);
    auto* sky = CameraBackgroundSkyBoxBrush::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->getTexture(), nullptr);
}

TEST_F(CameraTest, ASamplerUniformSetToACubeTextureBindsTheCubeMap)
{
    test::TempTree tree;
    std::vector<std::string> faces;
    for (int i = 0; i < 6; ++i) {
        faces.push_back(tree.path("face" + std::to_string(i) + ".png"));
        // Only the first face is red, so the colour on screen shows which face was sampled.
        cubeWriteFace(faces.back(), i == 0 ? 200 : 0, 0, i == 0 ? 0 : 200, true); // +x red, the rest blue
    }
    TextureCube* cube = TextureCube::create(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->getName(), 0u) << "the texture's name is the cube map";
    // The shader always looks along +x, whatever the pixel, so the whole view must take the first
    // face's colour: 200 is 0xC8, hence 0xC80000FF.
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
        "uniform samplerCube u_sky;\nvoid main() { gl_FragColor = textureCube(u_sky, vec3(1.0, 0.0, 0.0)); }\n");
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    state->setUniformTexture("u_sky", cube);

    glc::viewport(0, 0, test::GLTestContext::kWidth, test::GLTestContext::kHeight);
    glc::clearColor(0, 0, 0, 1);
    glc::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Applying the state comes before the draw because it puts the program and the cube texture in
    // place.
    state->apply(Mat4::IDENTITY);
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GL::bindVAO(0);
    // With no buffer bound, the last argument of the attribute pointer is an address in memory;
    // with one bound it would be read as an offset into that buffer.
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, corners);
    // The four corners form two triangles that cover the whole view.
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 128), 0xC80000FFu)) << std::hex << pixel(128, 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace e2d
