// Replays the committed fuzz corpora of the .csb and JSON layout loaders, the
// editor XML layout converter, the binary document reader, the older UI file
// reader, the scene reader, the armature file readers and the scene trigger
// lists in the normal build, so inputs that once mattered stay checked.
#include "editor-support/studio/SceneTestSupport.h"

#include "fuzz/studio/ArmatureFilesFuzz.h"
#include "fuzz/studio/SceneTriggersFuzz.h"
#include "fuzz/studio/StudioFilesFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace e2d {
namespace {

// Replays committed input files through the fuzz entry points, each of which must answer with an
// empty string whether the bytes are well formed or broken. Several tests then feed the same bytes
// to the real reader and count the successes, because a reader that refused everything would still
// give empty answers. corpus() returns the files keyed by name, so they run in name order and a
// failure can name its file. The fixture supplies the resource folder the scene test writes to and
// drops the shared UI file reader after each test.
std::map<std::string, std::string> corpus(const char* name)
{
    std::map<std::string, std::string> files;
    const std::filesystem::path dir = std::filesystem::path(E2D_STUDIO_FUZZ_CORPUS_DIR) / name;
    // The iterator throws when the folder does not exist, so a wrong path fails the test instead
    // of giving an empty map.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Binary mode and the unformatted iterators below keep each byte, including line ends,
        // blanks and zeros; an empty file stays in the map as an empty string.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

class StudioCorpusTest : public test::SceneFixture {
protected:
    // The reader is a singleton, so what one test left in it would reach the next; it goes before
    // the base class takes down its own state.
    void TearDown() override
    {
        ::studio::GUIReader::destroyInstance();
        SceneFixture::TearDown();
    }
};

TEST_F(StudioCorpusTest, EveryLayoutInputLoadsOrIsRefused)
{
    const auto files = corpus("studio_csb");
    // A floor, not an exact count: it stops an empty folder from passing the loop unnoticed, while
    // new inputs can be added freely.
    EXPECT_GE(files.size(), 5u);
    int loaded = 0;
    for (const auto& [name, bytes] : files) {
        // Comparing with "" makes a failure print the returned message, followed by the name of
        // the input.
        EXPECT_EQ(runStudioCsbInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
        loaded += CSLoader::createNode(dataOf(bytes)) ? 1 : 0;
    }
    // The well-formed seeds load, so the fuzzer starts from real trees.
    EXPECT_GE(loaded, 4);
}

TEST_F(StudioCorpusTest, EveryEditorLayoutInputConvertsOrIsRefused)
{
    const auto files = corpus("studio_xml");
    EXPECT_GE(files.size(), 4u);
    // No successes are counted here; the one input that must convert is looked up by name after
    // the loop.
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(runStudioXmlInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
    // The whole editor layout converts and loads.
    const auto layout = files.find("layout.xml");
    // Fatal, because the iterator is dereferenced next.
    ASSERT_NE(layout, files.end());
    ::studio::CsbSerializer* serializer = ::studio::CsbSerializer::getInstance();
    ASSERT_NE(serializer->convertXmlText(layout->second, "layout.xml"), nullptr);
    serializer->deleteBuilder();
}

TEST_F(StudioCorpusTest, EveryJsonLayoutInputLoadsOrIsRefused)
{
    const auto files = corpus("studio_json");
    EXPECT_GE(files.size(), 5u);
    int loaded = 0;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(runStudioJsonInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
        loaded += CSLoader::getInstance()->loadNodeWithContent(bytes) ? 1 : 0;
    }
    // One less than the smallest allowed corpus, so a corpus of five may hold one refused input.
    EXPECT_GE(loaded, 4);
}

TEST_F(StudioCorpusTest, EverySceneInputLoadsOrIsRefused)
{
    // Both files are in place before the loop because each scene runs against this folder.
    tree.write("attr.json", R"({"hp":10})");
    tree.write("fx.wav", wav());
    const auto files = corpus("studio_scene");
    EXPECT_GE(files.size(), 4u);
    int loaded = 0;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(runStudioSceneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), tree.root()), "")
            << name;
        // The scene reader takes a file name, so the bytes must be written out first. The first
        // byte picks the extension: '{' gives scene-x.json, and anything else, an empty input
        // included, gives scene-x.csb. Later inputs overwrite the earlier copy.
        const std::string copy = std::string("scene-") + (bytes.size() && bytes[0] == '{' ? "x.json" : "x.csb");
        tree.write(copy, bytes);
        loaded += ::studio::SceneReader::getInstance()->createNodeWithSceneFile(copy) ? 1 : 0;
    }
    EXPECT_GE(loaded, 3);
}

TEST_F(StudioCorpusTest, EveryDocumentInputWalksCleanly)
{
    const auto files = corpus("studio_bindoc");
    EXPECT_GE(files.size(), 4u);
    int read = 0;
    for (const auto& [name, bytes] : files) {
        // The fuzz entry point runs first, then a new loader per input reads the bytes again, so
        // no state passes from one document to the next.
        EXPECT_EQ(runStudioBinDocInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
        ::studio::BinDocLoader loader;
        read += loader.readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ? 1 : 0;
    }
    EXPECT_GE(read, 3);
}

TEST_F(StudioCorpusTest, EveryUiFileInputReadsOrIsRefused)
{
    const auto files = corpus("studio_gui");
    EXPECT_GE(files.size(), 4u);
    int read = 0;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(runStudioGuiInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        ::studio::GUIReader* reader = ::studio::GUIReader::getInstance();
        // An empty input is fine here: index 0 of an empty string is the zero character, so it
        // takes the binary branch with size 0.
        read += (bytes[0] == '{' ? reader->widgetFromJsonText(bytes, name)
                                 : reader->widgetFromBinaryData(data, bytes.size(), name))
                    ? 1
                    : 0;
    }
    // The well-formed seeds give trees, so the fuzzer starts from real ones.
    EXPECT_GE(read, 4);
}

TEST_F(StudioCorpusTest, EveryArmatureInputLoadsConsistentDataOrNothing)
{
    // The three folders share one entry point, so the form has to travel with the folder name; the
    // floor of three files applies to each folder by itself.
    const std::pair<const char*, ArmatureFuzzForm> forms[] = {{"armature_binary", ArmatureFuzzForm::Binary},
                                                              {"armature_json", ArmatureFuzzForm::Json},
                                                              {"armature_xml", ArmatureFuzzForm::Xml}};
    for (const auto& [folder, form] : forms) {
        const auto files = corpus(folder);
        EXPECT_GE(files.size(), 3u) << folder;
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(runArmatureInput(form, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
                << folder << "/" << name;
    }
}

TEST_F(StudioCorpusTest, EverySceneTriggerInputReadsOrIsRefused)
{
    const auto files = corpus("scene_triggers");
    // Only the entry point's answer is checked below; no count of readable inputs is kept.
    EXPECT_GE(files.size(), 5u);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(runSceneTriggerInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
}

} // namespace
} // namespace e2d
