#pragma once
// A director on the shared GL context plus a folder of generated skeleton
// files, searched first by FileUtils. "figure" is a skeleton of five slots
// on one 64 x 64 page (see writeFigure); log lines are captured.

#include "editor-support/spine/SkeletonBinaryWriter.h"
#include "editor-support/spine/SkeletonFixtures.h"

#include "2d/core/DirectorFixture.h"
#include "2d/core/Scene.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

class SkeletonNodeFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logCapture.emplace();
        savedSearchPaths = FileUtils::getInstance()->getOriginalSearchPaths();
        FileUtils::getInstance()->addSearchPath(tree.root(), true);
        writeFigure();
    }

    void TearDown() override
    {
        logCapture.reset();
        if (Director::hasInstance()) {
            FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
            FileUtils::getInstance()->purgeCachedEntries();
        }
        DirectorFixture::TearDown();
    }

    static std::vector<skeletons::Cell> figureCells()
    {
        return {{"red", 0, 0, 16, 16, 0xFF0000FFu, false, 0},
                {"green", 16, 0, 16, 16, 0x00FF00FFu, false, 0},
                // 8 wide, 16 high: white over blue, stored turned.
                {"tall", 32, 0, 8, 16, 0xFFFFFFFFu, true, 0x0000FFFFu},
                {"white", 0, 16, 16, 16, 0xFFFFFFFFu, false, 0}};
    }

    // The node goes at (128, 128). Slots, back to front:
    //   a: "red" 16 x 16 centred 60 left of the root
    //   b: "green" 16 x 16 centred 60 right of it
    //   c: "tall" 8 x 16 centred 50 above it
    //   d: "tall" on the bone "arm" (50 below the root, turned 90 degrees)
    //   e: a mesh square of "green", 16 x 16, on the root
    // Animations: "spin" turns "arm" by 150 degrees over one second;
    // "blink" shows nothing in slot b from 0.5 s; "cheer" lasts one second
    // and fires "hey" at 0.5 s (int 7, float 0.5, string "yo").
    void writeFigure()
    {
        skeletons::SkeletonJsonWriter w;
        w.bone("root").bone("arm", "root", 0, -50, 90, 20);
        w.slot("a", "root", "red").slot("b", "root", "green").slot("c", "root", "tall");
        w.slot("d", "arm", "tall").slot("e", "root", "square");
        w.region("default", "a", "red", 16, 16, -60, 0);
        w.region("default", "b", "green", 16, 16, 60, 0);
        w.region("default", "c", "tall", 8, 16, 0, 50);
        w.region("default", "d", "tall", 8, 16);
        w.attachment("default", "e", "square",
                     "\"type\": \"mesh\", \"path\": \"green\", \"uvs\": [0,1, 0,0, 1,0, 1,1], "
                     "\"triangles\": [0, 1, 2, 2, 3, 0], \"vertices\": [-8,-8, -8,8, 8,8, 8,-8], \"hull\": 4");
        w.event("hey", 7, 0.5f, "yo");
        w.animation("spin", "\"bones\": {\"arm\": {\"rotate\": " +
                                skeletons::keys({{0.0f, "\"angle\": 0"}, {1.0f, "\"angle\": 150"}}) + "}}");
        w.animation("blink", "\"slots\": {\"b\": {\"attachment\": " +
                                 skeletons::keys({{0.0f, "\"name\": \"green\""}, {0.5f, "\"name\": null"}}) + "}}");
        w.animation("cheer",
                    "\"events\": " + skeletons::keys({{0.5f, "\"name\": \"hey\""}}) +
                        ", \"bones\": {\"root\": {\"translate\": " + skeletons::keys({{0.0f, ""}, {1.0f, ""}}) + "}}");
        tree.write("figure.json", w.str());
        // The same skeleton in the binary form, and cut short.
        const std::string binary = skeletons::skeletonBinary(w.str());
        tree.write("figure.skel", binary);
        tree.write("broken.skel", binary.substr(0, binary.size() / 2));
        tree.write("figure.atlas", skeletons::atlasText("figure.png", 64, 64, figureCells()));
        tree.write("figure.png", skeletons::pagePng(64, 64, figureCells()));
    }

    Scene* runScene()
    {
        Scene* scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        runFrames(1); // the scene switch happens in the first frame
        return scene;
    }

    // Runs one frame with the GL call counter on; returns its draw calls (the
    // default camera's depth brush draws nothing on the freshly cleared
    // surface, so they are all the skeleton's).
    std::uint64_t countedFrame()
    {
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
        runFrames(1);
        GLCallCounter::setEnabled(false);
        return GLCallCounter::count(GLCall::DrawElements) + GLCallCounter::count(GLCall::DrawArrays);
    }

    // The index counts of the indexed draws of the last counted frame.
    static std::vector<int> drawnIndexCounts() { return GLCallCounter::drawElementCounts(); }

    // The colour at (x, y) of the design space (y up).
    std::uint32_t at(int x, int y) { return pixel(x, GLTestContext::kHeight - y); }

    TempTree tree;
    std::vector<std::string> savedSearchPaths;
    std::optional<LogCapture> logCapture;
};

} // namespace e2d::test
