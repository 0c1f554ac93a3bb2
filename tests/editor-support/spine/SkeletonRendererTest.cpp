// The skeleton renderer node: drawn pixels, vertex colours, blend functions,
// bounding boxes, the debug overlay and refused files.

#include "editor-support/spine/SkeletonNodeFixture.h"

#include "base/RefMaking.h"
#include "editor-support/spine/AttachmentVertices.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "editor-support/spine/SkeletonBatch.h"
#include "editor-support/spine/SkeletonRenderer.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>

namespace e2d {
namespace {

using test::GLTestContext;

// Draws skeletons through the renderer node and checks the outcome in two ways. Most tests write
// their skeleton and atlas files, add the node to a running scene, run a frame and compare pixels
// read back from it. Others queue the node's commands without a frame and look straight at the
// vertices, colours and blend functions held by the shared batch; these must be read before a
// frame runs, because the frame rewinds the pool. The log capture serves both ways, naming the
// cause when a file is refused.
class SkeletonRendererTest : public test::SkeletonNodeFixture {
protected:
    // Places the node at (128, 128), so a pixel probe is 128 plus the offset from the skeleton's
    // root. The result can be null, so callers assert on it before use.
    spine::SkeletonRenderer* figure()
    {
        spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("figure.json", "figure.atlas");
        // A fatal ASSERT needs a function that returns void, so this check only records the
        // failure and the null goes back to the caller.
        EXPECT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        if (node)
            node->setPosition(128, 128);
        return node;
    }

    // The vertices the batch copied for the index-th command of the frame
    // just queued (read before the frame is drawn and the pool rewound).
    static const TrianglesCommand& command(std::size_t index)
    {
        // The index counts from the start of the shared pool, not from the node's first command.
        // Tests therefore take getUsedCommandCount() before queueing and add to it. The reference
        // points into the pool and is no longer good once that is rewound.
        return spine::SkeletonBatch::getInstance()->getCommand(index)->trianglesCommand;
    }

    // Queues the node's commands without running a frame.
    static void queue(spine::SkeletonRenderer* node)
    {
        // The pool is not rewound in between, so commands of repeated calls pile up behind one
        // another within a test.
        node->draw(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0);
    }
};

TEST_F(SkeletonRendererTest, ADrawnSkeletonShowsEveryAttachmentInPlace)
{
    Scene* scene = runScene();
    spine::SkeletonRenderer* node = figure();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    // The figure mixes regions and a mesh, yet all of them have to end up in a single draw call.
    EXPECT_EQ(countedFrame(), 1u);

    // Offsets from the root are the coordinates minus 128: the red probe at x = 68 lies 60 to the
    // left, the green one at 188 lies 60 to the right. The tall region has a different colour in
    // each half, so its probes catch a flipped or wrongly turned image, which a plain colour would
    // hide.
    const struct {
        const char* what;
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {"red region left", 68, 128, 0xFF0000FFu},
        {"green region right", 188, 128, 0x00FF00FFu},
        {"mesh square in the middle", 128, 128, 0x00FF00FFu},
        {"tall region, upper half", 128, 182, 0xFFFFFFFFu},
        {"tall region, lower half", 128, 174, 0x0000FFFFu},
        // On the turned bone the image's top points left.
        {"turned tall region, left", 124, 78, 0xFFFFFFFFu},
        {"turned tall region, right", 132, 78, 0x0000FFFFu},
        {"nothing", 128, 30, 0x000000FFu},
        {"nothing beside the turned region", 128, 90, 0x000000FFu},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(GLTestContext::near(at(p.x, p.y), p.colour)) << p.what << ": " << std::hex << at(p.x, p.y);

    // Moving the node moves the drawing; a skin of no name hides nothing.
    node->setPosition(100, 128);
    EXPECT_TRUE(node->setSkin(""));
    runFrames(1);
    // The node went 28 to the left, so the red probe moves from x = 68 to x = 40. The old place
    // must be background again, which shows that the drawing moved rather than being drawn twice.
    EXPECT_TRUE(GLTestContext::near(at(40, 128), 0xFF0000FFu)) << std::hex << at(40, 128);
    EXPECT_TRUE(GLTestContext::near(at(68, 128), 0x000000FFu)) << std::hex << at(68, 128);
}

TEST_F(SkeletonRendererTest, TheBinaryFormDrawsAsTheJsonForm)
{
    Scene* scene = runScene();
    // One list of samples for each file form, filled in the same scan order so that the two can be
    // compared element by element.
    std::vector<std::uint32_t> drawn[2];
    const char* files[] = {"figure.json", "figure.skel"};
    for (int form = 0; form < 2; ++form) {
        spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile(files[form], "figure.atlas");
        ASSERT_NE(node, nullptr) << files[form] << ": " << (logCapture->empty() ? "" : logCapture->last());
        node->setPosition(128, 128);
        scene->addChild(node);
        runFrames(1);
        // Samples the middle of each 8 x 8 block: 4, 12, ... 252 along both axes, which makes 32 x
        // 32 = 1024 pixels for each form.
        for (int y = 4; y < 256; y += 8)
            for (int x = 4; x < 256; x += 8)
                drawn[form].push_back(at(x, y));
        // The first figure has to leave the scene before the second is drawn at the same place, or
        // it would cover up for anything the second lacks.
        node->removeFromParent();
    }
    // The comparison is exact, without the tolerance of the other pixel checks, since both forms
    // go through the same drawing. Two blank frames would also be equal, hence the count of
    // background pixels after it.
    EXPECT_EQ(drawn[0], drawn[1]);
    // Something was drawn at all.
    EXPECT_NE(std::count(drawn[1].begin(), drawn[1].end(), 0x000000FFu), static_cast<long>(drawn[1].size()));
}

TEST_F(SkeletonRendererTest, SeveralSkeletonsDrawInOneCall)
{
    Scene* scene = runScene();
    for (int i = 0; i < 6; ++i) {
        spine::SkeletonRenderer* node = figure();
        ASSERT_NE(node, nullptr);
        // Replaces the position set by figure(). The nodes stand at x = 40, 75, ... 215,
        // alternately at y = 128 and 138. At scale 0.3 a figure is about 41 wide, so neighbours 35
        // apart overlap and the batch has to join them without relying on gaps.
        node->setPosition(40.0f + 35.0f * i, 128.0f + 10.0f * (i % 2));
        node->setScale(0.3f);
        scene->addChild(node);
    }
    // Thirty attachments, one texture, one blend function: one draw.
    EXPECT_EQ(countedFrame(), 1u);
    const std::vector<int> counts = drawnIndexCounts();
    ASSERT_EQ(counts.size(), 1u);
    // Each figure has four regions of two triangles (6 indices each) and a mesh square of 6
    // indices, 30 in all. Six figures make 180, so a lost attachment shows here even though the
    // number of draws stays at one.
    EXPECT_EQ(counts[0], 6 * (4 * 6 + 6));
}

TEST_F(SkeletonRendererTest, VertexColoursFollowTheNodeSlotAndAlphaMode)
{
    spine::SkeletonRenderer* node = figure();
    ASSERT_NE(node, nullptr);
    spine::Slot* slot = node->getSkeleton()->findSlot("a");
    // Half alpha becomes 0.5 * 255 = 127.5, cut to 127. With premultiplied alpha the white is
    // scaled too, giving 127 in all four channels; with straight alpha the colour stays 255 and
    // only the alpha drops.
    slot->color.a = 0.5f;
    // Leaves one slot in the draw order, so each queue() below adds exactly one command and that
    // command is known to be slot "a".
    node->getSkeleton()->getDrawOrder() = {slot};
    const struct {
        bool premultiplied;
        GLubyte opacity;
        Color4B expected;
        BlendFunc blend;
    } rows[] = {
        {true, 255, Color4B(127, 127, 127, 127), BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
        {false, 255, Color4B(255, 255, 255, 127), BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        // Invisible, yet still queued.
        {true, 0, Color4B(0, 0, 0, 0), BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    };
    for (const auto& row : rows) {
        node->setOpacityModifyRGB(row.premultiplied);
        node->setOpacity(row.opacity);
        // The node is in no scene, so no parent hands its opacity down. The test does it by hand
        // with a fully opaque parent, so that the row's opacity takes effect.
        node->updateDisplayedOpacity(255);
        // Earlier rows have left their commands in the pool, so the count before queueing is also
        // the index of this row's command.
        const std::size_t before = spine::SkeletonBatch::getInstance()->getUsedCommandCount();
        queue(node);
        // Holds for the row of opacity 0 as well: a fully transparent node is not skipped.
        ASSERT_EQ(spine::SkeletonBatch::getInstance()->getUsedCommandCount(), before + 1);
        const TrianglesCommand& c = command(before);
        EXPECT_EQ(c.getVertexCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const Color4B& got = c.getVertices()[i].colors;
            EXPECT_EQ(got, row.expected) << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
        }
        EXPECT_EQ(c.getBlendType(), row.blend);
    }
    // The last row switched premultiplied alpha back on, and the getter must say so.
    EXPECT_TRUE(node->isOpacityModifyRGB());
}

// A slot with a dark colour draws through the two-colour program: the
// texture's white takes the light colour (red) and its black the dark one
// (green); a slot without one keeps black black. Both alpha modes.
TEST_F(SkeletonRendererTest, TwoColourTintTurnsTheTexturesBlackIntoTheDarkColour)
{
    // One 16 x 16 image, white in its upper half and black in its lower, so a single region shows
    // what the tint makes of both extremes.
    const std::vector<test::skeletons::Cell> cells = {{"duo", 0, 0, 16, 16, 0xFFFFFFFFu, false, 0x000000FFu}};
    tree.write("duo.atlas", test::skeletons::atlasText("duo.png", 32, 32, cells));
    tree.write("duo.png", test::skeletons::pagePng(32, 32, cells));
    test::skeletons::SkeletonJsonWriter w;
    w.bone("root");
    w.slot("tinted", "root", "duo", "normal", "ff0000ff").slot("plain", "root", "duo", "normal", "ff0000ff");
    // Both regions are 32 x 32, centred at x = 88 and x = 168 on screen. Each spans y = 112 to 144
    // and changes from black to white at 128, so the probes at 120 and 136 sit in the middle of
    // the halves.
    w.region("default", "tinted", "duo", 32, 32, -40, 0).region("default", "plain", "duo", 32, 32, 40, 0);
    std::string json = w.str();
    // The writer knows no dark colours: give the first slot one.
    const std::string tinted = "\"name\": \"tinted\"";
    // The search text must match the writer's spacing exactly. If it were not found, replace()
    // would be given npos and throw std::out_of_range, so a changed writer cannot quietly leave
    // the slot without its dark colour.
    json.replace(json.find(tinted), tinted.size(), tinted + ", \"dark\": \"00ff00\"");
    tree.write("duo.json", json);

    Scene* scene = runScene();
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("duo.json", "duo.atlas");
    ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    node->setPosition(128, 128);
    scene->addChild(node);
    // The same node is switched between the modes, so a change of alpha mode has to reach a
    // skeleton that has already been drawn. The expected colours are the same for both, since
    // everything here is opaque.
    for (bool premultiplied : {true, false}) {
        SCOPED_TRACE(premultiplied ? "premultiplied" : "straight alpha");
        node->setOpacityModifyRGB(premultiplied);
        runFrames(1);
        const struct {
            const char* what;
            int x, y;
            std::uint32_t colour;
        } probes[] = {
            {"tinted, white half", 88, 136, 0xFF0000FFu},
            {"tinted, black half", 88, 120, 0x00FF00FFu},
            {"plain, white half", 168, 136, 0xFF0000FFu},
            {"plain, black half", 168, 120, 0x000000FFu},
        };
        for (const auto& p : probes)
            EXPECT_TRUE(GLTestContext::near(at(p.x, p.y), p.colour)) << p.what << ": " << std::hex << at(p.x, p.y);
    }
    // The dark colour follows the two-colour keys.
    node->getSkeleton()->findSlot("tinted")->darkColor = spine::Color(0, 0, 1, 1);
    // Only the black half is probed again: it has to turn from green to blue, with straight alpha
    // still set from the loop's last pass.
    runFrames(1);
    EXPECT_TRUE(GLTestContext::near(at(88, 120), 0x0000FFFFu)) << std::hex << at(88, 120);
}

// A clipping polygon (an L: a 60 x 60 square without its top-right quarter)
// cuts the slots up to its end slot; a slot after it is drawn whole.
TEST_F(SkeletonRendererTest, ClippingCutsTheSlotsUpToItsEnd)
{
    test::skeletons::SkeletonJsonWriter w;
    w.bone("root");
    w.slot("clip", "root", "l").slot("body", "root", "red").slot("after", "root", "green");
    // The corners run round the square and step in at (0, 0), which makes the polygon concave. A
    // clipper that handled only convex shapes, or used the bounds, would get the upper right
    // quarter wrong.
    w.attachment("default", "clip", "l",
                 "\"type\": \"clipping\", \"end\": \"body\", \"vertexCount\": 6, "
                 "\"vertices\": [-30,-30, 30,-30, 30,0, 0,0, 0,30, -30,30]");
    // The body is 64 x 64 and so reaches 2 units past the polygon on every side. The green region
    // at (50, 50) lies wholly outside the polygon and would vanish if the clip did not stop at
    // "body".
    w.region("default", "body", "red", 64, 64).region("default", "after", "green", 16, 16, 50, 50);
    tree.write("clipped.json", w.str());

    Scene* scene = runScene();
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("clipped.json", "figure.atlas");
    ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    node->setPosition(128, 128);
    scene->addChild(node);
    runFrames(1);
    // The probe at x = 97 is 31 left of the root: inside the body, which reaches to -32, but
    // outside the polygon, which ends at -30. The four probes 20 units from the root along both
    // axes test one quarter each.
    const struct {
        const char* what;
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {"lower left", 108, 108, 0xFF0000FFu},
        {"lower right", 148, 108, 0xFF0000FFu},
        {"upper left", 108, 148, 0xFF0000FFu},
        {"upper right, cut away", 148, 148, 0x000000FFu},
        {"body's edge outside the polygon", 97, 118, 0x000000FFu},
        {"the slot after the end", 178, 178, 0x00FF00FFu},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(GLTestContext::near(at(p.x, p.y), p.colour)) << p.what << ": " << std::hex << at(p.x, p.y);
}

// Where a clip ends and what polygon it clips with: an end slot that is the
// clipping slot itself (the editor's reference file) or one drawn before it
// clips every slot after it; deform keys move the polygon.
TEST_F(SkeletonRendererTest, ClippingRunsToTheEndOrFollowsItsDeformedPolygon)
{
    std::ifstream in(std::string(E2D_SPINE_REFERENCE_DIR) + "/clip-self.json", std::ios::binary);
    const std::string clipSelf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that could not be opened yields an empty string, so a missing reference file fails
    // here and not later as a refused skeleton.
    ASSERT_FALSE(clipSelf.empty());
    tree.write("clip-self.json", clipSelf);
    // The reference file's region "sq", 20 x 20 on the root, clipped to 10 x 10.
    const std::vector<test::skeletons::Cell> cells = {{"sq", 0, 0, 16, 16, 0xFF0000FFu, false, 0},
                                                      {"green", 16, 0, 16, 16, 0x00FF00FFu, false, 0}};
    tree.write("clip.atlas", test::skeletons::atlasText("clip.png", 64, 64, cells));
    tree.write("clip.png", test::skeletons::pagePng(64, 64, cells));

    // A green square (before the clip) and a red one after it, both 40 x 40;
    // the clip names the green one's slot as its end.
    test::skeletons::SkeletonJsonWriter before;
    before.bone("root");
    // Slots draw in this order, so "under" is already done when the clip starts. A search for the
    // end slot among the later ones never meets it, and the clip stays on for "over".
    before.slot("under", "root", "green").slot("clip", "root", "c").slot("over", "root", "sq");
    before.region("default", "under", "green", 40, 40).region("default", "over", "sq", 40, 40, 0, 0);
    before.attachment("default", "clip", "c",
                      "\"type\": \"clipping\", \"end\": \"under\", \"vertexCount\": 4, "
                      "\"vertices\": [-5,-5, 5,-5, 5,5, -5,5]");
    tree.write("clip-before.json", before.str());

    // A 40 x 40 red square under a 60 x 60 clip that a key shrinks to 20 x 20.
    test::skeletons::SkeletonJsonWriter deformed;
    deformed.bone("root");
    deformed.slot("clip", "root", "c").slot("body", "root", "sq");
    deformed.region("default", "body", "sq", 40, 40);
    deformed.attachment("default", "clip", "c",
                        "\"type\": \"clipping\", \"end\": \"body\", \"vertexCount\": 4, "
                        "\"vertices\": [-30,-30, 30,-30, 30,30, -30,30]");
    // The deform values are offsets added to the corners: (-30, -30) plus (20, 20) gives (-10,
    // -10), and so on round the square. The only key is at time 0, so the small polygon applies
    // from the first pose.
    deformed.animation("shrink", "\"deform\": {\"default\": {\"clip\": {\"c\": " +
                                     test::skeletons::keys({{0.0f, "\"vertices\": [20,20, -20,20, -20,-20, 20,-20]"}}) +
                                     "}}}");
    tree.write("clip-deform.json", deformed.str());

    const std::uint32_t red = 0xFF0000FFu, green = 0x00FF00FFu, black = 0x000000FFu;
    // The black and green probes lie where the unclipped red square would be. At (15, 15) in the
    // last row, for example, the 40 x 40 body is cut by the deformed polygon but would show
    // through the original 60 x 60 one.
    const struct {
        const char* what;
        const char* file;
        const char* animation;
        std::vector<std::pair<Vec2, std::uint32_t>> probes; // offsets from the root
    } rows[] = {
        {"end slot is its own",
         "clip-self.json",
         nullptr,
         {{{3, 3}, red}, {{-3, -3}, red}, {{8, 0}, black}, {{0, -8}, black}}},
        {"end slot drawn before it",
         "clip-before.json",
         nullptr,
         {{{3, 3}, red}, {{10, 10}, green}, {{-15, 0}, green}}},
        {"polygon deformed",
         "clip-deform.json",
         "shrink",
         {{{7, 7}, red}, {{-7, 0}, red}, {{15, 15}, black}, {{0, -15}, black}}},
    };
    Scene* scene = runScene();
    Node* previous = nullptr;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row draws at the same place, so the last row's node must go first or its pixels
        // would mix with the new ones.
        if (previous)
            previous->removeFromParent();
        // The animation node serves all rows, although only the deform row plays anything, so that
        // every clip goes through the same path.
        spine::SkeletonAnimation* node = spine::SkeletonAnimation::createWithJsonFile(row.file, "clip.atlas", 1.0f);
        ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        if (row.animation) {
            ASSERT_NE(node->setAnimation(0, row.animation, true), nullptr);
        }
        // A step of zero seconds poses the skeleton at the key of time 0 without moving on.
        node->update(0.0f);
        node->setPosition(128, 128);
        scene->addChild(node);
        previous = node;
        runFrames(1);
        for (const auto& probe : row.probes) {
            const int x = 128 + static_cast<int>(probe.first.x), y = 128 + static_cast<int>(probe.first.y);
            EXPECT_TRUE(GLTestContext::near(at(x, y), probe.second))
                << "at " << probe.first.x << ", " << probe.first.y << ": " << std::hex << at(x, y);
        }
    }
}

// A renderer that tells the clipping work of its last draw.
class ClipWorkRenderer : public spine::SkeletonRenderer {
public:
    // The base class's factory returns a plain SkeletonRenderer, which does not offer clipWork(),
    // so this class builds and initialises its own kind. Both the node's init and the loading of
    // the files have to succeed.
    static ClipWorkRenderer* create(const std::string& skeletonFile, const std::string& atlasFile)
    {
        return initAutoreleased(new (std::nothrow) ClipWorkRenderer(), [&](ClipWorkRenderer* node) {
            return node->init() && node->initWithJsonFile(skeletonFile, atlasFile);
        });
    }
    // Equals kWorkPerDraw when the draw ran out of budget and stays below it when the clipping was
    // finished.
    std::size_t clipWork() const { return clipper().workDone(); }
};

// A star of 40 corners over a mesh of 2,000 triangles is a large clip of a
// real file: clipped whole. One of 800 corners over 3,000 triangles (2.7
// million steps) asks for more than a frame may spend: every frame stops at
// the budget and one line says so. Either way the square (its first two
// triangles) shows inside the star only: within its inner circle (radius
// 50), not beyond its tips.
TEST_F(SkeletonRendererTest, ClippingWorkStopsAtAFramesBudget)
{
    const struct {
        int corners, specks;
        bool cut;
    } rows[] = {{40, 2000, false}, {800, 3000, true}};
    Scene* scene = runScene();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.corners);
        // Drops the first row's lines, so that the count below belongs to this row alone.
        logCapture->clear();
        // Both rows write to the same name, so the second node has to read the new contents and
        // not a kept copy of the first skeleton.
        tree.write("clip-heavy.json", test::skeletons::clipHeavySkeleton(row.corners, row.specks));
        ClipWorkRenderer* node = ClipWorkRenderer::create("clip-heavy.json", "figure.atlas");
        ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
        node->setPosition(128, 128);
        scene->addChild(node);
        // Two frames show two things: the work is counted afresh for each draw, and the log line
        // is not repeated, since one line is expected after both.
        for (int frame = 0; frame < 2; ++frame) {
            runFrames(1);
            // Equality rather than "at least": the counter must stop on the budget and not run
            // past it.
            if (row.cut)
                EXPECT_EQ(node->clipWork(), spine::SkeletonClipping::kWorkPerDraw) << "frame " << frame;
            else
                EXPECT_LT(node->clipWork(), spine::SkeletonClipping::kWorkPerDraw) << "frame " << frame;
        }
        const std::vector<std::string> lines = logCapture->lines();
        const auto cutLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("clip-heavy.json") != std::string::npos && line.find("'clip'") != std::string::npos &&
                   line.find("cut short") != std::string::npos;
        });
        EXPECT_EQ(cutLines, row.cut ? 1 : 0);
        EXPECT_TRUE(GLTestContext::near(at(128, 128), 0xFF0000FFu)) << std::hex << at(128, 128);
        // This is 30 left of the centre and so inside the star's inner circle. The square comes
        // first in the mesh, so it has to be there even when the rest is cut short.
        EXPECT_TRUE(GLTestContext::near(at(98, 128), 0xFF0000FFu)) << std::hex << at(98, 128);
        // At 90 along both axes, about 127 from the centre, this lies past the star's tips; so
        // does its opposite at (38, 38). Red here would mean that a draw out of budget let
        // triangles through unclipped.
        EXPECT_TRUE(GLTestContext::near(at(218, 218), 0x000000FFu)) << std::hex << at(218, 218);
        EXPECT_TRUE(GLTestContext::near(at(38, 38), 0x000000FFu)) << std::hex << at(38, 38);
        node->removeFromParent();
    }
}

TEST_F(SkeletonRendererTest, BlendModesOfSlotsChooseTheBlendFunction)
{
    // All four slots show the same image, so the blend mode is the only thing that differs between
    // their commands.
    const char* json = R"({"bones": [{"name": "root"}],
        "slots": [{"name": "n", "bone": "root", "attachment": "red", "blend": "normal"},
                  {"name": "a", "bone": "root", "attachment": "red", "blend": "additive"},
                  {"name": "m", "bone": "root", "attachment": "red", "blend": "multiply"},
                  {"name": "s", "bone": "root", "attachment": "red", "blend": "screen"}],
        "skins": {"default": {"n": {"red": {}}, "a": {"red": {}}, "m": {"red": {}}, "s": {"red": {}}}}})";
    tree.write("blend.json", json);
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("blend.json", "figure.atlas");
    ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    // Listed in the order of the slots, because command before + i is compared with entry i.
    // Between this table and the next only the source factor of normal and additive changes;
    // multiply and screen are the same in both.
    const BlendFunc premultiplied[] = {{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                                       {GL_ONE, GL_ONE},
                                       {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
                                       {GL_ONE, GL_ONE_MINUS_SRC_COLOR}};
    const BlendFunc straight[] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                                  {GL_SRC_ALPHA, GL_ONE},
                                  {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
                                  {GL_ONE, GL_ONE_MINUS_SRC_COLOR}};
    for (bool pma : {true, false}) {
        node->setOpacityModifyRGB(pma);
        // Taken anew in each pass, as the four commands of the first pass are still in the pool.
        const std::size_t before = spine::SkeletonBatch::getInstance()->getUsedCommandCount();
        queue(node);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(command(before + i).getBlendType(), pma ? premultiplied[i] : straight[i]) << i << pma;
    }
    // The node's own blend function is kept, not drawn with.
    node->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(SkeletonRendererTest, BoundingBoxesSpanRegionsAndMeshesOnly)
{
    spine::SkeletonRenderer* node = figure();
    ASSERT_NE(node, nullptr);
    // From the red region's left edge (-68) to the green one's right (68);
    // from the turned region's bottom (-54) to the tall one's top (58).
    Rect box = node->getBoundingBox();
    // The box is in the parent's space: the left edge is 128 - 68 = 60 and the bottom 128 - 54 =
    // 74. The width is 68 + 68 = 136 and the height 54 + 58 = 112.
    EXPECT_NEAR(box.origin.x, 128 - 68, 1e-3f);
    EXPECT_NEAR(box.origin.y, 128 - 54, 1e-3f);
    EXPECT_NEAR(box.size.width, 136, 1e-3f);
    EXPECT_NEAR(box.size.height, 112, 1e-3f);

    node->setScale(2.0f);
    box = node->getBoundingBox();
    // Scaling works about the node's position, not the box's corner: -68 becomes -136 and the left
    // edge goes to -8, while the width doubles to 272.
    EXPECT_NEAR(box.origin.x, 128 - 136, 1e-3f);
    EXPECT_NEAR(box.origin.y, 128 - 108, 1e-3f);
    EXPECT_NEAR(box.size.width, 272, 1e-3f);
    EXPECT_NEAR(box.size.height, 224, 1e-3f);

    // A bounding-box attachment is neither measured nor drawn.
    const char* json = R"({"bones": [{"name": "root"}],
        "slots": [{"name": "hit", "bone": "root", "attachment": "area"}],
        "skins": {"default": {"hit": {"area": {"type": "boundingbox", "vertexCount": 3,
                                                "vertices": [0, 0, 50, 0, 0, 50]}}}}})";
    tree.write("box.json", json);
    spine::SkeletonRenderer* boxOnly = spine::SkeletonRenderer::createWithFile("box.json", "figure.atlas");
    ASSERT_NE(boxOnly, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    boxOnly->setPosition(30, 40);
    // With nothing to measure the box is empty and lies at the node's position, rather than
    // keeping the starting values of a search for the smallest and largest corner.
    EXPECT_EQ(boxOnly->getBoundingBox(), Rect(30, 40, 0, 0));
    const std::size_t before = spine::SkeletonBatch::getInstance()->getUsedCommandCount();
    queue(boxOnly);
    EXPECT_EQ(spine::SkeletonBatch::getInstance()->getUsedCommandCount(), before);
}

TEST_F(SkeletonRendererTest, MeshesOfMoreThanFiveHundredVerticesDrawWhole)
{
    // A strip of 600 vertices (two rows of 300) across 120 units.
    std::string uvs, vertices, triangles;
    // Each step adds one column: vertex 2i at y = 10 and 2i + 1 at y = -10. Dividing by 299 makes
    // u run from exactly 0 to exactly 1, so x goes from -60 to 60.
    for (int i = 0; i < 300; ++i) {
        const float u = i / 299.0f;
        uvs += test::skeletons::num(u) + ",0," + test::skeletons::num(u) + ",1,";
        vertices += test::skeletons::num(-60 + 120 * u) + ",10," + test::skeletons::num(-60 + 120 * u) + ",-10,";
        if (i < 299) {
            // Two triangles join this column to the next; for i = 0 they are 0, 1, 2 and 2, 1, 3.
            // The last column has no neighbour to its right, which leaves 299 quads, or 1794
            // indices.
            const int a = i * 2;
            triangles += std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 2) + "," +
                         std::to_string(a + 2) + "," + std::to_string(a + 1) + "," + std::to_string(a + 3) + ",";
        }
    }
    // Each list ends in a comma after the loop, which JSON does not allow.
    uvs.pop_back();
    vertices.pop_back();
    triangles.pop_back();
    tree.write("strip.json", "{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\", "
                             "\"attachment\": \"strip\"}], \"skins\": {\"default\": {\"s\": {\"strip\": {\"type\": "
                             "\"mesh\", \"path\": \"white\", \"uvs\": [" +
                                 uvs + "], \"triangles\": [" + triangles + "], \"vertices\": [" + vertices + "]}}}}}");
    Scene* scene = runScene();
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("strip.json", "figure.atlas");
    ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    node->setPosition(128, 128);
    EXPECT_EQ(node->getBoundingBox(), Rect(68, 118, 120, 20));
    scene->addChild(node);
    EXPECT_EQ(countedFrame(), 1u);
    // The outer probes are 58 units from the centre, close to the ends at 60. A mesh cut off at
    // some vertex limit would lose its right end, since the columns run from left to right.
    for (int x : {70, 128, 186})
        EXPECT_TRUE(GLTestContext::near(at(x, 128), 0xFFFFFFFFu)) << x << ": " << std::hex << at(x, 128);
    // 12 units above the centre, just past the strip's edge at 10.
    EXPECT_TRUE(GLTestContext::near(at(128, 140), 0x000000FFu));
}

TEST_F(SkeletonRendererTest, TheBoneOverlayDrawsEachBoneAsALineWithAPoint)
{
    // The bone points straight up, from (128, 100) to (128, 160) on screen. There are no slots, so
    // whatever is drawn comes from the overlay.
    tree.write("one.json", R"({"bones": [{"name": "root", "length": 60, "rotation": 90}]})");
    Scene* scene = runScene();
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile("one.json", "figure.atlas");
    ASSERT_NE(node, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    node->setPosition(128, 100);
    node->setDebugBonesEnabled(true);
    EXPECT_TRUE(node->getDebugBonesEnabled());
    EXPECT_FALSE(node->getDebugSlotsEnabled());
    scene->addChild(node);
    runFrames(1);
    // A red line up the bone, a blue point at its start (lines may land on
    // either pixel column beside x = 128).
    auto either = [&](int y, std::uint32_t colour) {
        // Uses a wider tolerance than the other probes, and accepts either column.
        return GLTestContext::near(at(127, y), colour, 40) || GLTestContext::near(at(128, y), colour, 40);
    };
    EXPECT_TRUE(either(140, 0xFF0000FFu)) << std::hex << at(127, 140) << " " << at(128, 140);
    EXPECT_TRUE(either(100, 0x0000FFFFu)) << std::hex << at(127, 100) << " " << at(128, 100);
    EXPECT_TRUE(GLTestContext::near(at(160, 140), 0x000000FFu)) << std::hex << at(160, 140);
}

TEST_F(SkeletonRendererTest, RefusedFilesGiveNoNodeAndALogLine)
{
    const struct {
        const char* label;
        const char* skeleton;
        const char* atlas;
        const char* reason;
    } rows[] = {
        {"missing atlas", "figure.json", "nothing.atlas", "'nothing.atlas' refused: the file cannot be read"},
        {"missing skeleton", "nothing.json", "figure.atlas", "'nothing.json' refused: the file cannot be read"},
        {"malformed skeleton", "bad.json", "figure.atlas", "malformed JSON"},
        {"missing page image", "figure.json", "lost.atlas", "page image 'lost.png' cannot be loaded"},
        {"empty skeleton file", "empty.json", "figure.atlas", "the file cannot be read"},
    };
    tree.write("bad.json", "{\"bones\": [");
    // The atlas text itself is well formed and only its page image is never written, so the
    // refusal has to come from loading the image.
    tree.write("lost.atlas", test::skeletons::atlasText("lost.png", 64, 64, figureCells()));
    // An empty file is expected to give the same reason as one that cannot be read, not a JSON
    // error.
    tree.write("empty.json", "");
    for (const auto& row : rows) {
        // Without this, a reason logged for an earlier row could satisfy the check for this one.
        logCapture->clear();
        EXPECT_EQ(spine::SkeletonRenderer::createWithFile(row.skeleton, row.atlas), nullptr) << row.label;
        EXPECT_TRUE(logCapture->contains(row.reason))
            << row.label << ": " << (logCapture->empty() ? "(nothing logged)" : logCapture->last());
    }
    // A binary file cut short is refused whole.
    spine::SkeletonRenderer* empty = spine::SkeletonRenderer::create();
    ASSERT_NE(empty, nullptr);
    logCapture->clear();
    EXPECT_FALSE(empty->initWithBinaryFile("broken.skel", "figure.atlas"));
    // Fatal, because last() is called on the log right after.
    ASSERT_FALSE(logCapture->empty());
    EXPECT_NE(logCapture->last().find("'broken.skel' refused: the data ends early"), std::string::npos)
        << logCapture->last();
    // A node without a skeleton draws, measures and updates as nothing.
    queue(empty);
    // The node's load has just failed, so these calls also show that a refused file leaves nothing
    // half built behind.
    empty->update(0.5f);
    EXPECT_EQ(empty->getBoundingBox(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(empty->setSkin("any"));
}

} // namespace
} // namespace e2d
