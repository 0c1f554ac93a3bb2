#include "2d/core/DirectorFixture.h"

#include "2d/core/NodeServiceSeam.h"
#include "base/Configuration.h"
#include "base/DirectorSeam.h"
#include "base/events/EventDispatcher.h"
#include "platform/FileUtils.h"
#include "platform/PlatformDirectorSeam.h"
#include "renderer/GLProgram.h"
#include "renderer/RenderDirectorSeam.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/images/Image.h"
#include "support/TempTree.h"

namespace e2d {
namespace {

using test::DirectorFixture;

class DirectorStartupTest : public DirectorFixture {};

TEST_F(DirectorStartupTest, ServicesAreInstalledAndTheDispatcherIsOn)
{
    EXPECT_EQ(DirectorSeam::get(), director);
    EXPECT_EQ(PlatformDirectorSeam::get(), director);
    EXPECT_EQ(RenderDirectorSeam::get(), director);
    EXPECT_EQ(NodeServiceSeam::get(), director);
    EXPECT_EQ(RenderEnvironment::getRenderer(), director->getRenderer());
    EXPECT_EQ(RenderEnvironment::eventDispatcher(), director->getEventDispatcher());
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

TEST_F(DirectorStartupTest, ImagesLearnWhatTheGPUTakesWhenTheViewArrives)
{
    view->retain();
    director->setOpenGLView(nullptr);
    // Every answer wrong, so each one has to be copied over.
    const Configuration* conf = Configuration::getInstance();
    Image::GPUSupport wrong;
    wrong.npot = !conf->supportsNPOT();
    wrong.pvrtc = !conf->supportsPVRTC();
    wrong.etc = !conf->supportsETC();
    wrong.s3tc = !conf->supportsS3TC();
    wrong.atitc = !conf->supportsATITC();
    wrong.bgra8888 = !conf->supportsBGRA8888();
    Image::setGPUSupport(wrong);

    director->setOpenGLView(view);
    view->release();
    conf = Configuration::getInstance();
    Image::GPUSupport copied = Image::getGPUSupport();
    EXPECT_TRUE(conf->supportsNPOT()); // the driver info was gathered
    EXPECT_EQ(copied.npot, conf->supportsNPOT());
    EXPECT_EQ(copied.pvrtc, conf->supportsPVRTC());
    EXPECT_EQ(copied.etc, conf->supportsETC());
    EXPECT_EQ(copied.s3tc, conf->supportsS3TC());
    EXPECT_EQ(copied.atitc, conf->supportsATITC());
    EXPECT_EQ(copied.bgra8888, conf->supportsBGRA8888());
}

TEST_F(DirectorStartupTest, DriverLimitsAreGatheredAgainAfterTheDirectorEnds)
{
    const int maxTextureSize = RenderEnvironment::getMaxTextureSize();
    ASSERT_GT(maxTextureSize, 0);
    director->end();
    director->mainLoop(); // the end takes effect in the next loop
    ASSERT_FALSE(Director::hasInstance());
    // The configuration ended with the director; the next one learns the
    // driver again instead of reading its empty limits.
    EXPECT_EQ(RenderEnvironment::getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(Configuration::getInstance()->getMaxTextureSize(), maxTextureSize);
}

TEST_F(DirectorStartupTest, ShaderFilesAreFoundThroughTheSearchPaths)
{
    test::TempTree tree;
    tree.write("shaders/probe.vsh", "attribute vec4 a_probe;\nvoid main() { gl_Position = a_probe; }\n");
    tree.write("shaders/probe.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    files->addSearchPath(tree.root(), true);

    // The probe attribute exists only in a program built from the files.
    auto probeLocation = [] {
        GLProgram* program = GLProgram::createWithFilenames("shaders/probe.vsh", "shaders/probe.fsh");
        return program ? program->getAttribLocation("a_probe") : -1;
    };
    EXPECT_GE(probeLocation(), 0);

    // Once the director is gone (and the file utilities with it), the names
    // mean nothing to a plain file read.
    director->end();
    director->mainLoop();
    EXPECT_FALSE(Director::hasInstance());
    EXPECT_EQ(probeLocation(), -1);
}

} // namespace
} // namespace e2d
