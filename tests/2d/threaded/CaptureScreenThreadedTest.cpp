// Screen captures hand their image to the task pool's IO worker (or, when
// that worker has not begun it by the next frame, to a thread of their
// own) and are answered on the first frame that finds the file written: a
// frame never waits for a write, however slow the disk. Several in a row
// each get their own file and their answer.

#include "2d/core/DirectorFixture.h"
#include "2d/threaded/HeldDisk.h"

#include "2d/core/Scene.h"
#include "2d/core/Utils.h"
#include "base/AsyncTaskPool.h"
#include "platform/FileUtils.h"
#include "renderer/RenderEnvironment.h"
#include "support/TempTree.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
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
    // Runs frames until done() or about thirty seconds have passed.
    template <typename Done> bool runUntil(Done done)
    {
        for (int i = 0; i < 3000 && !done(); ++i) {
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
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
        EXPECT_EQ(calls, 0) << name << ": answered in its own frame";
        ASSERT_TRUE(runUntil([&] { return calls > 0; })) << name;
        EXPECT_EQ(calls, 1) << name;
        EXPECT_TRUE(succeeded) << name;
        EXPECT_TRUE(e2d::test::TempTree::exists(tree.path(name))) << name;
    }
}

// Holds the task pool's IO worker in a task of its own until released (or a
// minute has passed), as other file work on a loaded machine would.
class BusyIOWorker {
public:
    BusyIOWorker()
    {
        e2d::AsyncTaskPool::getInstance()->enqueue(e2d::AsyncTaskPool::TaskType::IO, [this] {
            std::unique_lock<std::mutex> lock(_mutex);
            _started = true;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::minutes(1), [this] { return _released; });
            _ended = true;
            _changed.notify_all();
        });
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, std::chrono::minutes(1), [this] { return _started; });
    }
    // Releases the worker and waits until its task has let go of this.
    ~BusyIOWorker()
    {
        release();
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait_for(lock, std::chrono::minutes(1), [this] { return _ended || !_started; });
    }
    BusyIOWorker(const BusyIOWorker&) = delete;
    BusyIOWorker& operator=(const BusyIOWorker&) = delete;

    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _started = false;
    bool _released = false;
    bool _ended = false;
};

// A file the IO worker has not begun by the frame after its capture, since
// other work keeps that worker, is written by a thread of its own and
// answered when written, the worker still busy.
TEST_F(CaptureScreenThreaded, ACaptureIsAnsweredWhenWrittenWhateverKeepsTheWorker)
{
    director->runWithScene(e2d::Scene::create());
    runFrames(1);
    e2d::FileUtils::getInstance()->setWritablePath(tree.root());
    BusyIOWorker busy;
    int calls = 0;
    bool succeeded = false;
    e2d::utils::captureScreen(
        [&](bool ok, const std::string&) {
            ++calls;
            succeeded = ok;
        },
        "busy.png");
    runFrames(1); // drawn and read
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(e2d::test::TempTree::exists(tree.path("busy.png")));
    // The worker's own turn at it, once free, answers nothing more: a task
    // queued behind it is answered after it.
    busy.release();
    bool behind = false;
    e2d::AsyncTaskPool::getInstance()->enqueue(
        e2d::AsyncTaskPool::TaskType::IO, [&behind](void*) { behind = true; }, nullptr, [] {});
    ASSERT_TRUE(runUntil([&] { return behind; }));
    EXPECT_EQ(calls, 1);
}

// A file held in the middle of its write, as a slow disk holds it, by the
// IO worker or by a thread of its own (the worker kept busy): the frames
// go on without its answer, which comes with the first frame after the
// write ends.
TEST_F(CaptureScreenThreaded, AFrameNeverWaitsForAFileBeingWritten)
{
    director->runWithScene(e2d::Scene::create());
    runFrames(1);
    e2d::FileUtils::getInstance()->setWritablePath(tree.root());
    for (const bool workerBusy : {false, true}) {
        SCOPED_TRACE(workerBusy ? "written by a thread of its own" : "written by the IO worker");
        const std::string name = workerBusy ? "slow-elsewhere.png" : "slow.png";
        int calls = 0;
        bool succeeded = false;
        {
            std::unique_ptr<BusyIOWorker> busy(workerBusy ? new BusyIOWorker() : nullptr);
            e2d::test::HeldDisk disk;
            e2d::utils::captureScreen(
                [&](bool ok, const std::string&) {
                    ++calls;
                    succeeded = ok;
                },
                name);
            runFrames(1); // drawn and read
            if (workerBusy)
                runFrames(1); // handed to a thread of its own
            ASSERT_TRUE(disk.waitForAHeldWrite());
            runFrames(3);
            EXPECT_FALSE(disk.aWriteOutwaitedTheHold()) << "a frame waited for the write";
            EXPECT_EQ(calls, 0) << "answered before the file was written";
            disk.letGo();
            ASSERT_TRUE(runUntil([&] { return calls > 0; }));
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(succeeded);
        EXPECT_TRUE(e2d::test::TempTree::exists(tree.path(name)));
    }
}

} // namespace
