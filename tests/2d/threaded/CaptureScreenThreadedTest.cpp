// Screen captures hand their image to the task pool's IO worker, which the
// main thread waits for (or writes in place of) on the next frame; several
// in a row each get their own file and their answer on the frame after
// their own.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/core/Utils.h"
#include "platform/FileUtils.h"
#include "renderer/RenderEnvironment.h"
#include "support/TempTree.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// llvmpipe's own rasteriser threads are not ours to check.
const bool kCaptureSingleThreadedGL = [] {
    ::setenv("LP_NUM_THREADS", "0", 0);
    return true;
}();

class CaptureScreenThreaded : public e2d::test::DirectorFixture {
protected:
    void TearDown() override
    {
        if (e2d::Director::hasInstance())
            e2d::FileUtils::getInstance()->setWritablePath("");
        DirectorFixture::TearDown();
        // Ending the director dropped the configuration it had read from the
        // driver; the suites that follow use textures without a director.
        e2d::RenderEnvironment::gatherGPUInfo();
    }
    e2d::test::TempTree tree;
};

TEST_F(CaptureScreenThreaded, CapturesInARowEachWriteTheirFile)
{
    director->runWithScene(e2d::Scene::create());
    runFrames(1);
    e2d::FileUtils::getInstance()->setWritablePath(tree.root());
    for (int i = 0; i < 3; ++i) {
        const std::string name = "shot" + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
        int calls = 0;
        bool succeeded = false;
        e2d::utils::captureScreen(
            [&](bool ok, const std::string&) {
                ++calls;
                succeeded = ok;
            },
            name);
        runFrames(1);
        // The worker has had a moment at it (or not, on a busy machine).
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 5));
        EXPECT_EQ(calls, 0) << name;
        runFrames(1);
        ASSERT_EQ(calls, 1) << name;
        EXPECT_TRUE(succeeded) << name;
        EXPECT_TRUE(e2d::test::TempTree::exists(tree.path(name))) << name;
    }
}

} // namespace
