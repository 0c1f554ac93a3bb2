// Screen captures hand their image to the task pool's IO worker and their
// result back to the main thread; several in a row each get their own file.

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
        for (int frame = 0; frame < 300 && calls == 0; ++frame) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(calls, 1) << name;
        EXPECT_TRUE(succeeded) << name;
        EXPECT_TRUE(e2d::test::TempTree::exists(tree.path(name))) << name;
    }
}

} // namespace
