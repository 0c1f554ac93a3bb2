// The readers' XML road: an editor object element written into an options
// table, read back by the same reader onto a node.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Node.h"
#include "2d/sprites/Sprite.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/reader/NodeReader.h"
#include "editor-support/studio/reader/ProjectNodeReader.h"
#include "editor-support/studio/reader/SingleNodeReader.h"
#include "editor-support/studio/reader/SpriteReader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace e2d {
namespace {

namespace csb = ::studio::csb;

// Covers the XML road for plain nodes, single nodes, sprites and nested layouts. build() parses an
// element and returns the table a reader writes for it. The tests look at the table's fields first
// and then, for nodes and sprites, at the node the reader produces from it. Each build() replaces
// the builder that owns the previous table's bytes, so a table has to be used up before the next
// call.
class XmlOptionsTest : public test::StudioFixture {
protected:
    // The options table `reader` writes for the element.
    const flatbuffers::Table* build(::studio::NodeReaderProtocol* reader, const std::string& xml)
    {
        document = std::make_unique<tinyxml2::XMLDocument>();
        EXPECT_EQ(document->Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        builder = std::make_unique<flatbuffers::FlatBufferBuilder>(1024);
        const auto offset = reader->buildOptionsTable(document->RootElement(), builder.get());
        // Finish makes the reader's table the root of the buffer. Without it GetRoot would have no
        // root offset to follow.
        builder->Finish(offset);
        return flatbuffers::GetRoot<flatbuffers::Table>(builder->GetBufferPointer());
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
};

TEST_F(XmlOptionsTest, CommonAttributesAndChildElements)
{
    const auto* table = build(::studio::NodeReader::getInstance(),
                              R"(<AbstractNodeData Name="door" ActionTag="-1000123" Tag="5" Visible="False"
                                   Rotation="45" RotationSkewX="12.5" ZOrder="3abc" Alpha="300" FlipX="true"
                                   UserData="key" HorizontalEdge="Center" VerticalEdge="TopEdge" LeftMargin="2">
                                   <Position X="4" Y="8"/><Scale ScaleX="2" ScaleY="1"/>
                                   <CColor A="10" R="20" G="30" B="40"/><Size X="16" Y="9"/>
                                   <PrePosition X="0.25" Y="0.5"/></AbstractNodeData>)");
    const auto* options = reinterpret_cast<const csb::CsbWidgetOptions*>(table);
    EXPECT_EQ(options->name()->str(), "door");
    EXPECT_EQ(options->actionTag(), -1000123);
    EXPECT_TRUE(options->visible()) << "only VisibleForFrame decides";
    // Only the leading digits count, so "3abc" is read as 3.
    EXPECT_EQ(options->zOrder(), 3);
    EXPECT_EQ(options->alpha(), 44) << "300 cut to a byte";
    EXPECT_FALSE(options->flipX()) << "booleans are exactly \"True\"";
    ASSERT_NE(options->anchorPoint(), nullptr);
    EXPECT_EQ(options->anchorPoint()->scaleX(), 0.0f) << "no AnchorPoint element: (0, 0)";
    EXPECT_EQ(options->layoutComponent()->horizontalEdge()->str(), "Center");

    Node* node = Node::create();
    // Starts from an anchor other than zero, so that (0, 0) afterwards proves the table's value
    // was applied and not just left alone.
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    ::studio::NodeReader::getInstance()->applyOptionsTable(node, table);
    EXPECT_EQ(node->getName(), "door");
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 12.5f);
    // The rotation is RotationSkewX's 12.5 and not Rotation's 45.
    EXPECT_FLOAT_EQ(node->getRotation(), 12.5f) << "Rotation is read and dropped";
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(node->getPosition(), Vec2(4, 8));
    EXPECT_EQ(node->getColor(), Color3B(20, 30, 40));
    // The opacity comes from the Alpha attribute (300 cut to 44); the A="10" of CColor plays no
    // part for a plain node.
    EXPECT_EQ(node->getOpacity(), 44);
    EXPECT_EQ(node->getContentSize(), Size(16, 9));

    // A second table replaces the node's extension data.
    ::studio::NodeReader::getInstance()->applyOptionsTable(
        node, reinterpret_cast<const flatbuffers::Table*>(
                  reinterpret_cast<const csb::CsbSingleNodeOptions*>(
                      build(::studio::SingleNodeReader::getInstance(), R"(<N ActionTag="7"/>)"))
                      ->nodeOptions()));
    // The nested build() above has replaced the buffer behind the first table, so that table is no
    // longer read from here on. The tag must now be 7 and not -1000123.
    auto* data = dynamic_cast<::studio::ComExtensionData*>(node->getComponent("ComExtensionData"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 7);
}

TEST_F(XmlOptionsTest, SpritesAndNestedLayouts)
{
    // The cases show the defaults too: without a BlendFunc element the blend is {1, 771}, and
    // without CColor the opacity is 255. In the first case the A="128" of CColor wins over
    // Alpha="255", the reverse of what a plain node does.
    struct SpriteCase {
        const char* xml;
        int resourceType;
        BlendFunc blend;
        std::uint8_t opacity;
    } sprites[] = {
        {R"(<S Alpha="255"><FileData Type="Normal" Path="atlas.png"/><CColor A="128"/></S>)", 0, BlendFunc{1, 771},
         128},
        {R"(<S><FileData Type="PlistSubImage" Path="red" Plist="sheet.plist"/><BlendFunc Src="770" Dst="1"/></S>)", 1,
         BlendFunc{770, 1}, 255},
        {R"(<S><FileData Type="MarkedSubImage" Path="red" Plist="sheet.plist"/></S>)", 1, BlendFunc{1, 771}, 255},
    };
    for (const SpriteCase& c : sprites) {
        const auto* table = build(::studio::SpriteReader::getInstance(), c.xml);
        const auto* options = reinterpret_cast<const csb::CsbSpriteOptions*>(table);
        EXPECT_EQ(options->fileNameData()->resourceType(), c.resourceType) << c.xml;
        Node* sprite = ::studio::SpriteReader::getInstance()->createNodeFromTable(table);
        // This assertion also covers null and makes the static_cast below valid.
        ASSERT_NE(dynamic_cast<Sprite*>(sprite), nullptr);
        EXPECT_EQ(static_cast<Sprite*>(sprite)->getBlendFunc(), c.blend) << c.xml;
        EXPECT_EQ(sprite->getOpacity(), c.opacity) << c.xml;
    }

    // The stored name always ends in .csb when a path is given: "ui/bag.xml" has its extension
    // replaced and "shop" has one added. With no FileData the name is empty and gets no extension.
    struct ProjectCase {
        const char* xml;
        const char* fileName;
        float speed;
    } projects[] = {
        {R"(<P><FileData Path="ui/bag.xml"/></P>)", "ui/bag.csb", 1.0f},
        {R"(<P InnerActionSpeed="0"><FileData Path="shop"/></P>)", "shop.csb", 0.0f},
        {R"(<P InnerActionSpeed="2.5"/>)", "", 2.5f},
    };
    for (const ProjectCase& c : projects) {
        const auto* options = reinterpret_cast<const csb::CsbProjectNodeOptions*>(
            build(::studio::ProjectNodeReader::getInstance(), c.xml));
        EXPECT_EQ(options->fileName()->str(), c.fileName) << c.xml;
        // A speed of 0 that is written out must stay 0; only a missing attribute gives 1.
        EXPECT_FLOAT_EQ(options->innerActionSpeed(), c.speed) << c.xml;
    }
    // A null table has to give no node instead of being read.
    EXPECT_EQ(::studio::ProjectNodeReader::getInstance()->createNodeFromTable(nullptr), nullptr);
}

} // namespace
} // namespace e2d
