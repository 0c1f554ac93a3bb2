/*
 * SetUp builds the surroundings in order: the resource root, a new FileUtils, the scheduler, the
 * seam, and last the cache that depends on them. A test then writes files with writeImage, loads
 * them by short name or by the path full returns, and steps pending loads with pumpUntilIdle.
 * TearDown works back from the cache and restores the process-wide settings for the next test.
 */
#pragma once
// A resource tree of generated images, a FileUtils over it, a scheduler
// reached through the director seam and the shared GL context: what the
// texture cache needs around it in tests.

#include "2d/core/TextureCache.h"
#include "base/DirectorSeam.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/GLTestContext.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

class TextureCacheSeam : public e2d::DirectorSeam {
public:
    e2d::Scheduler* scheduler = nullptr;
    e2d::Scheduler* getScheduler() override { return scheduler; }
    e2d::Node* getRunningScene() override { return nullptr; }
    e2d::Vec2 convertToGL(const e2d::Vec2& p) override { return p; }
};

class TextureCacheFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!e2d::test::GLTestContext::get())
            E2D_MISSING_DEPENDENCY("no headless EGL display on this machine");
        tree.makeDir("res");
        e2d::FileUtilsLinux::setResourceRoot(tree.root());
        // Dropped after the root is set, so that the instance created next starts out under the
        // temporary tree.
        e2d::FileUtils::destroyInstance();
        files = e2d::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        files->addSearchPath("res/");
        scheduler = new e2d::Scheduler();
        seam.scheduler = scheduler;
        previousSeam = e2d::DirectorSeam::install(&seam);
        cache = new e2d::TextureCache();
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp was left early. The cache is created last, so
        // a null here means the set-up did not complete.
        if (!cache)
            return;
        // Loading has to stop before the cache is released, and the pool is emptied while the seam
        // and scheduler still exist.
        cache->waitForQuit();
        cache->release();
        cache = nullptr;
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
        e2d::DirectorSeam::install(previousSeam);
        scheduler->release();
        e2d::FileUtils::destroyInstance();
        e2d::FileUtilsLinux::setResourceRoot("res/");
        // The suffix is static, so a test that changed it would otherwise affect later ones.
        e2d::TextureCache::setETC1AlphaFileSuffix("@alpha");
    }

    void writeImage(const std::string& name, const e2d::fixtures::Bytes& bytes)
    {
        tree.write("res/" + name, std::string(bytes.begin(), bytes.end()));
    }

    std::string full(const std::string& name) const { return tree.path("res/" + name); }

    // Steps frames until nothing is outstanding (at most a few seconds).
    bool pumpUntilIdle()
    {
        // A steady clock keeps the 20 second limit independent of wall-clock changes; past it the
        // result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache->getOutstandingCount() > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            scheduler->update(1.0f / 60);
            // Each update advances simulated time alone, so the sleep gives background loading
            // some real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    e2d::test::TempTree tree;
    e2d::FileUtils* files = nullptr;
    e2d::Scheduler* scheduler = nullptr;
    TextureCacheSeam seam;
    e2d::DirectorSeam* previousSeam = nullptr;
    e2d::TextureCache* cache = nullptr;
};
