/*
 * Points the writable path and resource root at a temporary tree before recreating the FileUtils
 * singleton, so that the new instance starts from them. Teardown destroys that instance and
 * restores the root, keeping state from reaching the next test.
 */
#pragma once
// A fresh FileUtils over a generated resource tree for every test.

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.makeDir("res");
        tree.makeDir("writable");
        ::setenv("E2D_WRITABLE_PATH", tree.path("writable").c_str(), 1);
        e2d::FileUtilsLinux::setResourceRoot(tree.root());
        e2d::FileUtils::destroyInstance();
        fs = e2d::FileUtils::getInstance();
        // Stops the test here, since test bodies use fs without checking it.
        ASSERT_NE(fs, nullptr);
    }

    void TearDown() override
    {
        e2d::FileUtils::destroyInstance();
        e2d::FileUtilsLinux::setResourceRoot("res/");
        ::unsetenv("E2D_WRITABLE_PATH");
    }

    // The start-up search paths of the application.
    void addStartupSearchPaths()
    {
        fs->addSearchPath("res/");
        fs->addSearchPath("src/64bit");
        fs->addSearchPath("src");
    }

    e2d::test::TempTree tree;
    e2d::FileUtils* fs = nullptr;
};
