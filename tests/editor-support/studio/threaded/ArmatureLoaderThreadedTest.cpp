// The armature loader thread: requests of every file form decoded off the
// main thread while the main thread reads the manager, results completed one
// per pumped frame, and a helper destroyed with requests still pending. No
// director: the test thread is the main thread and pumps the completion
// step itself.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "fixtures/ArmatureFixtures.h"
#include "platform/FileUtils.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fx = e2d::test::armature;
using ::studio::ArmatureDataManager;
using ::studio::DataReaderHelper;

// Ref listener that logs every progress value in arrival order. The tests create it with new, so
// its count starts at one and that reference is theirs to release.
struct Progress : e2d::Ref {
    std::vector<float> values;
    void onProgress(float value) { values.push_back(value); }
};

// Writes the sample armature in every file form to a temporary tree and puts that tree on the
// search paths for the length of one test.
class ArmatureLoaderThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the tree is added, so that TearDown restores a list without the temporary
        // folder.
        saved = e2d::FileUtils::getInstance()->getOriginalSearchPaths();
        e2d::FileUtils::getInstance()->addSearchPath(tree.root(), true);
        fx::ArmatureSpec spec = fx::sampleArmature();
        spec.sheets.clear();
        // The number picks the writer: 0 binary, 1 JSON, 2 XML. The ExportJson file shares the
        // JSON form, so three forms cover four files.
        const std::pair<const char*, int> files[] = {{"a.csb", 0}, {"b.json", 1}, {"c.xml", 2}, {"d.ExportJson", 1}};
        for (const auto& [file, form] : files) {
            // The armature is named after the first letter of its file, "a.csb" holding "a", so
            // the four results don't collide in the manager.
            spec.name = std::string(file).substr(0, 1);
            tree.write(file, form == 0   ? fx::armatureBinary(spec, 0.2f, true)
                             : form == 1 ? fx::armatureJson(spec, 0.2f)
                                         : fx::armatureXml(spec));
            names.push_back(file);
        }
    }

    void TearDown() override
    {
        // The manager goes first, while the files and search paths it was given still exist.
        ArmatureDataManager::destroyInstance();
        e2d::FileUtils::getInstance()->setSearchPaths(saved);
        e2d::FileUtils::getInstance()->purgeCachedEntries();
        e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    e2d::test::TempTree tree;
    std::vector<std::string> saved;
    std::vector<std::string> names;
};

TEST_F(ArmatureLoaderThreaded, EveryFormDecodesOffTheMainThreadAndCompletesOnePerFrame)
{
    auto* listener = new Progress();
    const auto selector = static_cast<e2d::SEL_SCHEDULE>(&Progress::onProgress);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // All four requests are queued before the first pump, so progress is counted out of four from
    // the start.
    for (const std::string& name : names)
        manager->addArmatureFileInfoAsync(name, listener, selector);
    DataReaderHelper* helper = DataReaderHelper::getInstance();

    // A loader that stalls ends the loop here and fails the comparison below instead of hanging
    // the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (listener->values.size() < names.size() && std::chrono::steady_clock::now() < deadline) {
        // Main-thread reads of the manager while the loader decodes.
        manager->getArmatureData("zzz");
        // Counted around a single pump: even with several files decoded, one call may complete one
        // at most.
        const std::size_t before = listener->values.size();
        helper->onAsyncDataLoaded(1.0f / 60.0f);
        ASSERT_LE(listener->values.size(), before + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Steps of 1/4 are exact in binary floating point, so plain equality is enough.
    ASSERT_EQ(listener->values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    for (const char* armature : {"a", "b", "c", "d"}) {
        SCOPED_TRACE(armature);
        ASSERT_NE(manager->getArmatureData(armature), nullptr);
        EXPECT_EQ(manager->getArmatureData(armature)->getBoneData("hand")->parentName, "arm");
        ASSERT_NE(manager->getAnimationData(armature), nullptr);
        EXPECT_EQ(manager->getAnimationData(armature)->getMovementCount(), 2);
    }
    EXPECT_EQ(helper->getPendingCount(), 0u);
    // The one reference left is the test's own; completed requests hold none.
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

TEST_F(ArmatureLoaderThreaded, DestroyingTheHelperWithRequestsPendingReleasesTheirTargets)
{
    auto* listener = new Progress();
    const auto selector = static_cast<e2d::SEL_SCHEDULE>(&Progress::onProgress);
    for (const std::string& name : names)
        ArmatureDataManager::getInstance()->addArmatureFileInfoAsync(name, listener, selector);
    const auto start = std::chrono::steady_clock::now();
    // Nothing was pumped, so all four requests are still uncompleted when the manager goes.
    ArmatureDataManager::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Teardown drops results without reporting them, even those already decoded.
    EXPECT_TRUE(listener->values.empty());
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    // Every path was forgotten: the files load again.
    ArmatureDataManager::getInstance()->addArmatureFileInfo("a.csb");
    EXPECT_NE(ArmatureDataManager::getInstance()->getArmatureData("a"), nullptr);
    listener->release();
}

} // namespace
