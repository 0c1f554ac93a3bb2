// 2D triangles at global order 0 are made ready when they are filed (their
// vertices transformed into the queue's store, equal-material commands joined
// into runs); every other global order reads the commands when the queue is
// drawn. A scene filed at order 1 is drawn the command-reading way with the
// same batching rules, so each case draws its scene both ways and compares
// the frames, the draw calls and the renderer's counters.

#include "RendererTestSupport.h"

#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace e2d;
using e2d::test::GLTestContext;
using e2d::test::makeQuad;
using e2d::test::RendererDrawTest;

// Named: the suite is built as one unit, beside other files' helpers.
namespace ready_triangles {

// A colour of its own for quad i, never opaque white.
Color4B colourOf(int i)
{
    return Color4B(static_cast<uint8_t>(40 + i * 37 % 200), static_cast<uint8_t>(30 + i * 11 % 220),
                   static_cast<uint8_t>(20 + i * 5 % 230), 255);
}

// The scene builders are public: each case's scene files through them.
class ReadyTrianglesTest : public RendererDrawTest {
public:
    void SetUp() override
    {
        RendererDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Row 0 (the top of a quad) red, green; row 1 blue, white.
        checker = makeTexture(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
    }
    QuadCommand* quad(const V3F_C4B_T2F_Quad& q, Texture2D* texture = nullptr, const Mat4& mv = Mat4::IDENTITY,
                      int count = 1, bool skipBatching = false)
    {
        V3F_C4B_T2F_Quad* stored = nullptr;
        if (count == 1) {
            quads.push_back(q);
            stored = &quads.back();
        } else {
            // A command of several quads reads them from one array: this one
            // and more to its right.
            multi.emplace_back(1, q);
            for (int i = 1; i < count; ++i)
                multi.back().push_back(
                    makeQuad(q.bl.vertices.x + 6.0f * static_cast<float>(i), q.bl.vertices.y, 4, 4, colourOf(i)));
            stored = multi.back().data();
        }
        auto cmd = std::make_unique<QuadCommand>();
        cmd->init(z, texture ? texture : white, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, stored,
                  static_cast<ssize_t>(count), mv, 0);
        cmd->setSkipBatching(skipBatching);
        renderer->addCommand(cmd.get());
        QuadCommand* raw = cmd.get();
        commands.push_back(std::move(cmd));
        return raw;
    }

    void triangle(float x, float y, Color4B colour)
    {
        triangleVerts.push_back({{Vec3(x, y, 0), colour, Tex2F(0, 0)},
                                 {Vec3(x + 20, y, 0), colour, Tex2F(1, 0)},
                                 {Vec3(x, y + 20, 0), colour, Tex2F(0, 1)}});
        static const unsigned short kIndices[3] = {0, 1, 2};
        auto cmd = std::make_unique<TrianglesCommand>();
        cmd->init(z, white, state, BlendFunc::ALPHA_NON_PREMULTIPLIED,
                  {triangleVerts.back().data(), const_cast<unsigned short*>(kIndices), 3, 3}, Mat4::IDENTITY, 0);
        renderer->addCommand(cmd.get());
        commands.push_back(std::move(cmd));
    }

    void custom(std::function<void()> func = [] {})
    {
        auto cmd = std::make_unique<CustomCommand>();
        cmd->init(z);
        cmd->func = std::move(func);
        renderer->addCommand(cmd.get());
        commands.push_back(std::move(cmd));
    }

    // Files what `body` files into a queue of its own, drawn where the group
    // command stands.
    void group(const std::function<void()>& body)
    {
        auto cmd = std::make_unique<GroupCommand>();
        cmd->init(z);
        renderer->addCommand(cmd.get());
        renderer->pushGroup(cmd->getRenderQueueID());
        body();
        renderer->popGroup();
        commands.push_back(std::move(cmd));
    }

    struct Frame {
        std::vector<uint8_t> pixels;
        std::vector<int> draws;
        ssize_t batches;
        ssize_t vertices;
    };

    // Files the scene with every command at global order `order` and draws it.
    Frame draw(float order, const std::function<void(ReadyTrianglesTest&)>& scene)
    {
        z = order;
        glClear(GL_COLOR_BUFFER_BIT);
        scene(*this);
        renderer->clearDrawStats();
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
        renderer->render();
        GLCallCounter::setEnabled(false);
        Frame frame{GLTestContext::get()->readPixels(), GLCallCounter::drawElementCounts(), renderer->getDrawnBatches(),
                    renderer->getDrawnVertices()};
        commands.clear();
        quads.clear();
        multi.clear();
        triangleVerts.clear();
        return frame;
    }

    Texture2D* checker = nullptr;
    float z = 0;
    std::deque<V3F_C4B_T2F_Quad> quads;
    std::deque<std::vector<V3F_C4B_T2F_Quad>> multi;
    std::deque<std::vector<V3F_C4B_T2F>> triangleVerts;
};

struct SceneCase {
    const char* name;
    std::function<void(ReadyTrianglesTest&)> scene;
    std::vector<int> draws; // expected of both ways
};

// Failures name the scene, not its bytes.
void PrintTo(const SceneCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each scene with vertex array objects and with client-side attribute set-up.
class ReadyTrianglesSceneTest : public ReadyTrianglesTest,
                                public ::testing::WithParamInterface<std::tuple<SceneCase, bool>> {};

// Quads 2 x 2 pixels apart over the frame, `count` of them from `from`, with
// colours of their own, or opaque white from quad `whiteFrom` on.
void gridOfQuads(ReadyTrianglesTest& t, int from, int count, Texture2D* texture = nullptr, int whiteFrom = -1)
{
    for (int i = from; i < from + count; ++i) {
        const int cell = i % (128 * 128);
        const Color4B colour = whiteFrom >= 0 && i >= whiteFrom ? Color4B(255, 255, 255, 255) : colourOf(i);
        t.quad(makeQuad(static_cast<float>(cell % 128 * 2), static_cast<float>(cell / 128 * 2), 2, 2, colour), texture);
    }
}

TEST_P(ReadyTrianglesSceneTest, DrawsWhatReadingTheCommandsDraws)
{
    const SceneCase& c = std::get<0>(GetParam());
    RenderEnvironment::overrideShareableVAO(std::get<1>(GetParam()) ? -1 : 0);
    const Frame byCommands = draw(1, c.scene);
    const Frame ready = draw(0, c.scene);
    EXPECT_EQ(byCommands.draws, c.draws);
    EXPECT_EQ(ready.draws, byCommands.draws);
    EXPECT_EQ(ready.batches, byCommands.batches);
    EXPECT_EQ(ready.vertices, byCommands.vertices);
    ASSERT_EQ(ready.pixels.size(), byCommands.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < ready.pixels.size(); ++i)
        differing += ready.pixels[i] != byCommands.pixels[i];
    EXPECT_EQ(differing, 0u) << c.name;
    if (differing) {
        GLTestContext::writePng("actual", std::string("ready_") + c.name, ready.pixels, GLTestContext::kWidth,
                                GLTestContext::kHeight);
        GLTestContext::writePng("actual", std::string("by_commands_") + c.name, byCommands.pixels,
                                GLTestContext::kWidth, GLTestContext::kHeight);
    }
    // Something was drawn.
    size_t lit = 0;
    for (size_t i = 0; i < ready.pixels.size(); i += 4)
        lit += ready.pixels[i] != 0 || ready.pixels[i + 1] != 0 || ready.pixels[i + 2] != 0;
    EXPECT_GT(lit, 0u);
}

constexpr int kQuadsPerUpload = Renderer::VBO_SIZE / 4; // 16,384

const SceneCase kScenes[] = {
    {"custom_between_one_material",
     [](ReadyTrianglesTest& t) {
         t.quad(makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255)));
         t.custom();
         t.quad(makeQuad(40, 10, 20, 20, Color4B(0, 255, 0, 255)));
         t.quad(makeQuad(70, 10, 20, 20, Color4B(0, 0, 255, 255)));
     },
     {6, 12}},
    {"skip_batching",
     [](ReadyTrianglesTest& t) {
         t.quad(makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255)));
         t.quad(makeQuad(40, 10, 20, 20, Color4B(0, 255, 0, 255)))->setSkipBatching(true);
         t.quad(makeQuad(70, 10, 20, 20, Color4B(0, 0, 255, 255)));
         t.quad(makeQuad(100, 10, 20, 20, Color4B(0, 0, 255, 255)));
     },
     {6, 6, 12}},
    {"skip_batching_cleared_after_filing",
     [](ReadyTrianglesTest& t) {
         t.quad(makeQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255)));
         t.quad(makeQuad(40, 10, 20, 20, Color4B(0, 255, 0, 255)), nullptr, Mat4::IDENTITY, 1, true)
             ->setSkipBatching(false);
         t.quad(makeQuad(70, 10, 20, 20, Color4B(0, 0, 255, 255)));
     },
     {18}},
    {"materials_alternate",
     [](ReadyTrianglesTest& t) {
         for (int i = 0; i < 6; ++i)
             t.quad(makeQuad(10.0f + 30.0f * static_cast<float>(i), 10, 20, 20, Color4B(255, 255, 255, 255)),
                    i % 3 == 2 ? t.checker : nullptr);
     },
     {12, 6, 12, 6}},
    {"moved_by_model_view",
     [](ReadyTrianglesTest& t) {
         Mat4 mv;
         Mat4::createTranslation(50, 60, 0, &mv);
         t.quad(makeQuad(10, 10, 64, 64, Color4B(255, 255, 255, 255)), t.checker);
         t.quad(makeQuad(10, 10, 64, 64, Color4B(255, 255, 255, 255)), t.checker, mv);
     },
     {12}},
    {"run_longer_than_one_upload",
     [](ReadyTrianglesTest& t) { gridOfQuads(t, 0, kQuadsPerUpload + 300); },
     {kQuadsPerUpload * 6, 300 * 6}},
    {"two_uploads_white_run_ends_tinted",
     // The first upload ends with four tinted quads after white ones; the
     // second is white only.
     [](ReadyTrianglesTest& t) {
         gridOfQuads(t, 0, kQuadsPerUpload - 4, nullptr, 0);
         gridOfQuads(t, kQuadsPerUpload - 4, 4);
         gridOfQuads(t, kQuadsPerUpload, 100, nullptr, 0);
     },
     {kQuadsPerUpload * 6, 100 * 6}},
    {"triangles_between_quads_over_two_uploads",
     [](ReadyTrianglesTest& t) {
         gridOfQuads(t, 0, 5);
         t.triangle(100, 200, Color4B(255, 0, 255, 255));
         gridOfQuads(t, 5, kQuadsPerUpload);
         t.triangle(150, 200, Color4B(0, 255, 255, 255));
         gridOfQuads(t, kQuadsPerUpload + 5, 7);
     },
     {6 * 5 + 3 + (kQuadsPerUpload - 6) * 6, 6 * 6 + 3 + 7 * 6}},
    {"multi_quad_command_does_not_fit",
     [](ReadyTrianglesTest& t) {
         gridOfQuads(t, 0, kQuadsPerUpload - 2);
         t.quad(makeQuad(20, 230, 4, 4, Color4B(255, 255, 0, 255)), nullptr, Mat4::IDENTITY, 5);
         gridOfQuads(t, 0, 3);
     },
     {(kQuadsPerUpload - 2) * 6, 8 * 6}},
    {"group_between_quads",
     [](ReadyTrianglesTest& t) {
         t.quad(makeQuad(10, 10, 40, 40, Color4B(255, 0, 0, 255)));
         t.quad(makeQuad(20, 20, 40, 40, Color4B(0, 255, 0, 255)));
         t.group([&t] {
             t.quad(makeQuad(30, 30, 40, 40, Color4B(255, 255, 255, 255)), t.checker);
             t.quad(makeQuad(40, 40, 40, 40, Color4B(0, 0, 255, 255)));
             t.custom();
             t.quad(makeQuad(50, 50, 40, 40, Color4B(255, 255, 0, 255)));
         });
         t.quad(makeQuad(60, 60, 40, 40, Color4B(0, 255, 255, 255)));
         t.group([&t] { t.quad(makeQuad(70, 70, 40, 40, Color4B(255, 0, 255, 255))); });
     },
     {12, 6, 6, 6, 6, 6}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ReadyTrianglesSceneTest,
                         ::testing::Combine(::testing::ValuesIn(kScenes), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<SceneCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_vao" : "_client_arrays");
                         });

// A command filed twice in one frame draws twice, each time with what it held
// when it was filed (place, colour, texture); reading commands at drawing
// time would draw the second filing twice.
TEST_F(ReadyTrianglesTest, CommandFiledTwiceDrawsWhatItHeldEachTime)
{
    z = 0;
    Texture2D* green = makeTexture(1, 1, {0x00FF00FF});
    V3F_C4B_T2F_Quad q = makeQuad(10, 10, 40, 40, Color4B(255, 0, 0, 255));
    QuadCommand command;
    command.init(0, white, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &q, 1, Mat4::IDENTITY, 0);
    renderer->addCommand(&command);
    Mat4 moved;
    Mat4::createTranslation(100, 0, 0, &moved);
    q = makeQuad(10, 10, 40, 40, Color4B(255, 255, 255, 255));
    command.init(0, green, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &q, 1, moved, 0);
    renderer->addCommand(&command);
    GLCallCounter::setEnabled(true);
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({6, 6}));
    expectPixels("filed_twice", {{30, 30, 0xFF0000FF}, {130, 30, 0x00FF00FF}, {80, 30, 0x000000FF}});

    // The same command filed twice unchanged joins one run.
    renderer->addCommand(&command);
    renderer->addCommand(&command);
    GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({12}));
}

// Negative orders draw first, then order 0 in filing order, then positive
// orders by order; each quad covers part of the one before.
TEST_F(ReadyTrianglesTest, OrderZeroDrawsBetweenNegativeAndPositiveOrders)
{
    struct Filed {
        float order;
        float at;
        Color4B colour;
    };
    const Filed filed[] = {
        {1, 40, Color4B(0, 0, 255, 255)},   {0, 20, Color4B(0, 255, 0, 255)},   {-1, 10, Color4B(255, 0, 0, 255)},
        {0, 30, Color4B(255, 255, 0, 255)}, {2, 50, Color4B(0, 255, 255, 255)}, {-2, -10, Color4B(255, 0, 255, 255)},
    };
    for (const Filed& f : filed) {
        z = f.order;
        quad(makeQuad(f.at, f.at, 100, 100, f.colour));
    }
    GLCallCounter::setEnabled(true);
    renderer->render();
    EXPECT_EQ(GLCallCounter::drawElementCounts(), std::vector<int>({12, 12, 12}));
    expectPixels("orders_mixed", {
                                     {5, 5, 0xFF00FFFF},    // -2 alone
                                     {15, 15, 0xFF0000FF},  // -1 over -2
                                     {25, 25, 0x00FF00FF},  // the first 0
                                     {35, 35, 0xFFFF00FF},  // the second 0
                                     {45, 45, 0x0000FFFF},  // 1
                                     {120, 120, 0x00FFFFFF} // 2 on top
                                 });
}

} // namespace ready_triangles
