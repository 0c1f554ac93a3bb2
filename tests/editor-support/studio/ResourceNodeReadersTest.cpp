// Records of the nodes that load a resource of their own, written from the
// editor's XML by their readers into a .csb layout and loaded back: particle
// systems, tile maps (with the tile id check) and audio holders.
#include "editor-support/studio/SceneTestSupport.h"

#include "2d/core/Node.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "2d/text/Label.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/CsbResourceNodes_generated.h"
#include "editor-support/studio/reader/ComAudioReader.h"
#include "editor-support/studio/reader/GameMapReader.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/reader/ParticleReader.h"
#include "editor-support/studio/scene/ComAudio.h"
#include "fixtures/TmxFixtures.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace e2d {
namespace {

namespace csb = ::studio::csb;

// Checks node records by a full round trip: load() has a reader turn an XML element into
// FlatBuffers options, wraps them as the one child of a plain root, and gives the finished bytes
// to CSLoader, so a test sees the node that loading makes. The files a record names have to be
// written before load() runs, because the node is built there and then. The tests cover records
// whose resource loads and records whose resource is missing or fails a check, which come back as
// plain nodes that keep their tag. The audio test also reads the reader's table directly, without
// a layout around it.
class ResourceNodeReadersTest : public test::SceneFixture {
protected:
    // A layout whose root is a plain node holding one record of `className`,
    // its options written by `reader` from the XML element.
    Node* load(const char* className, ::studio::NodeReaderProtocol* reader, const std::string& xml)
    {
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        flatbuffers::FlatBufferBuilder builder(1024);
        // FlatBuffers cannot nest one table inside another while building, so the order is fixed:
        // options first, then the record that points to them, then the root that points to the
        // record.
        const auto options = reader->buildOptionsTable(document.RootElement(), &builder);
        // The bare offset is wrapped again under the type that the options field takes. Only the
        // static type changes; the position in the buffer stays the same.
        const auto recordOptions =
            csb::CreateCsbNodeOptions(builder, flatbuffers::Offset<csb::CsbOptionsData>(options.o));
        const std::vector<flatbuffers::Offset<csb::CsbNodeTree>> children = {
            csb::CreateCsbNodeTreeDirect(builder, className, nullptr, recordOptions)};
        // An element with no attributes and no children, so the XML sets nothing in the root's
        // options.
        tinyxml2::XMLDocument plain;
        plain.Parse("<AbstractNodeData/>");
        const auto rootOptions = ::studio::NodeReader::getInstance()->buildOptionsTable(plain.RootElement(), &builder);
        const auto root = csb::CreateCsbNodeTreeDirect(
            builder, "Node", &children,
            csb::CreateCsbNodeOptions(builder, flatbuffers::Offset<csb::CsbOptionsData>(rootOptions.o)));
        builder.Finish(csb::CreateCsbRootDirect(builder, "", nullptr, nullptr, root));
        // The explicit size matters: the buffer holds zero bytes, and a string made from the
        // pointer alone would end at the first of them. The pointer can be read only after Finish.
        Node* layout = CSLoader::createNode(
            dataOf(std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize())));
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer. The null result below carries the failure
        // to the caller.
        EXPECT_NE(layout, nullptr);
        if (!layout || layout->getChildrenCount() != 1)
            return nullptr;
        // The node is handed out without a retain and stays a child of the layout, so a test
        // should use it at once and not store it.
        return layout->getChildren().at(0);
    }

    void writeParticles()
    {
        writePlist("fire.plist", integer("maxParticles", 10) + str("textureFileName", "atlas.png"));
    }

    // Each map is 2 x 2 tiles with one default tileset, so a layer needs four ids. The ids decide
    // whether the map passes the check.
    void writeMap(const std::string& name, std::vector<fixtures::TmxLayer> layers)
    {
        fixtures::TmxMap map;
        map.width = map.height = 2;
        map.tilesets.push_back(fixtures::TmxTileset());
        map.layers = std::move(layers);
        tree.write(name, fixtures::tmx(map));
    }
};

TEST_F(ResourceNodeReadersTest, ParticleRecordsGiveGroupedSystemsWithTheirBlend)
{
    writeParticles();
    Node* node = load("Particle", ::studio::ParticleReader::getInstance(),
                      R"(<AbstractNodeData Name="fire" Tag="5"><Position X="10" Y="20"/>
                         <FileData Type="Normal" Path="fire.plist" Plist=""/><BlendFunc Src="770" Dst="1"/>
                         </AbstractNodeData>)");
    auto* particles = dynamic_cast<ParticleSystemQuad*>(node);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->getName(), "fire");
    EXPECT_EQ(particles->getTag(), 5);
    EXPECT_EQ(particles->getPosition(), Vec2(10, 20));
    // The record says nothing about a position type, so GROUPED is set by the loading itself.
    EXPECT_EQ(particles->getPositionType(), ParticleSystem::PositionType::GROUPED);
    EXPECT_EQ(particles->getBlendFunc().src, 770u);
    EXPECT_EQ(particles->getBlendFunc().dst, 1u);

    // Without its file the record is a plain node with the common properties.
    Node* plain = load("Particle", ::studio::ParticleReader::getInstance(),
                       R"(<AbstractNodeData Tag="6"><FileData Path="nowhere.plist"/></AbstractNodeData>)");
    ASSERT_NE(plain, nullptr);
    // typeid asks for the exact class. A dynamic_cast to Node would also succeed for a particle
    // system and prove nothing.
    EXPECT_EQ(typeid(*plain), typeid(Node));
    EXPECT_EQ(plain->getTag(), 6);
}

// Covers the three outcomes of a map record: the map itself, a plain node with a label naming the
// failing layer, and a plain node without a label when the file is missing.
TEST_F(ResourceNodeReadersTest, TileMapsPassTheTileIdCheckOrNameTheFailingLayer)
{
    writeImage("tiles.png", fixtures::tmxTilesetImage(2, 2, 16));
    // TMX keeps flip flags in the top bits of a cell, so this is tile 5 with bit 31 set,
    // 0x80000005. The check has to cope with the flag, as the map is expected to load.
    const std::uint32_t flippedFive = 0x80000000u | 5u;
    // One id other than zero among the four cells is enough for a layer to pass.
    writeMap("good.tmx", {{"ground", 2, 2, {0, 0, 0, 1}, "", ""}});
    writeMap("flipped.tmx", {{"ground", 2, 2, {0, flippedFive, 0, 0}, "", ""}});
    // The same four zeros fail in empty.tmx below, where the layer is visible; a hidden layer is
    // not held to the check.
    writeMap("hidden.tmx", {{"ghost", 2, 2, {0, 0, 0, 0}, "visible=\"0\"", ""}});
    writeMap("empty.tmx", {{"ground", 2, 2, {1, 1, 1, 1}, "", ""}, {"sky", 2, 2, {0, 0, 0, 0}, "", ""}});
    const struct {
        const char* file;
        const char* failingLayer; // null: the map loads
    } cases[] = {
        {"good.tmx", nullptr},
        {"flipped.tmx", nullptr},
        {"hidden.tmx", nullptr},
        {"empty.tmx", "sky"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Node* node = load("GameMap", ::studio::GameMapReader::getInstance(),
                          std::string(R"(<AbstractNodeData Tag="3"><Size X="500" Y="400"/><FileData Path=")") + c.file +
                              R"("/></AbstractNodeData>)");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getTag(), 3);
        if (!c.failingLayer) {
            ASSERT_NE(dynamic_cast<TMXTiledMap*>(node), nullptr);
            // The map's own size, not the layout's: 2 x 2 tiles of 16 when a layer shows.
            EXPECT_EQ(node->getContentSize(), std::string(c.file) == "hidden.tmx" ? Size(0, 0) : Size(32, 32));
            continue;
        }
        // A map that fails the check is replaced, not returned half built: the node is exactly a
        // Node, and its one child is the error label.
        EXPECT_EQ(typeid(*node), typeid(Node));
        ASSERT_EQ(node->getChildrenCount(), 1u);
        auto* label = dynamic_cast<Label*>(node->getChildren().at(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::string("Some error of gid are in TMX Layer '") + c.failingLayer + "'");
    }
    Node* missing = load("GameMap", ::studio::GameMapReader::getInstance(),
                         R"(<AbstractNodeData Tag="4"><FileData Path="nowhere.tmx"/></AbstractNodeData>)");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(typeid(*missing), typeid(Node));
    EXPECT_EQ(missing->getChildrenCount(), 0u);
}

TEST_F(ResourceNodeReadersTest, AudioRecordsGiveHoldersWithAPlayableSound)
{
    tree.write("steps.wav", wav());
    Node* node = load("SimpleAudio", ::studio::ComAudioReader::getInstance(),
                      R"(<AbstractNodeData Name="steps" Tag="8" Loop="True" Volume="0.9">
                         <Position X="3" Y="4"/><FileData Type="Normal" Path="steps.wav"/></AbstractNodeData>)");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), 8);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    // The sound hangs on the holder node under this fixed component name, not under the record's
    // Name "steps".
    auto* audio = dynamic_cast<::studio::ComAudio*>(node->getComponent("playable_extension"));
    ASSERT_NE(audio, nullptr);
    EXPECT_STREQ(audio->getFile(), "steps.wav");
    EXPECT_TRUE(audio->isLoop());

    // What the reader writes: the volume truncated, the name kept.
    tinyxml2::XMLDocument document;
    document.Parse(R"(<AbstractNodeData Name="steps" Volume="0.9"><FileData Path="a.wav"/></AbstractNodeData>)");
    // The options pointer below points into this builder's buffer, so the builder has to outlive
    // each use of it.
    flatbuffers::FlatBufferBuilder builder(1024);
    // The options table is finished as the root of its own buffer, which is why GetRoot can read
    // it with no layout around it.
    builder.Finish(::studio::ComAudioReader::getInstance()->buildOptionsTable(document.RootElement(), &builder));
    const auto* options = flatbuffers::GetRoot<csb::CsbComAudioOptions>(builder.GetBufferPointer());
    EXPECT_EQ(options->volume(), 0);
    // The element has no Loop attribute, and a missing one reads as false.
    EXPECT_FALSE(options->loop());
    ::studio::ComAudio* component = ::studio::ComAudioReader::getInstance()->createComponentFromTable(
        reinterpret_cast<const flatbuffers::Table*>(options));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getName(), "steps");
    EXPECT_STREQ(component->getFile(), "a.wav");
    EXPECT_EQ(::studio::ComAudioReader::getInstance()->createNodeFromTable(nullptr), nullptr);
}

} // namespace
} // namespace e2d
