// One frame of 100 skeletons of 30 bones each, animating (state update,
// apply, world transforms), beside the floor: the same number of plain nodes
// in 100 trees of 30, every one turned each frame and its transform rebuilt
// by a visit, which is what a sprite costs per frame without drawing.
// Compare the per-bone and per-node times (items per second).
//
// The rigged case: 100 skeletons of 30 bones with two inverse-kinematics
// constraints, one transform constraint and one weighted mesh whose deform
// keys play, its world vertices computed every frame. Its per-bone time
// should stay within three times the floor's per-node time.
//
// Loading: the rigged skeleton read from its JSON form and from its binary
// form; the binary read should take at most half the JSON one.
//
// Clipping: one frame's clip of a grid of 7,938 small triangles over 200 x
// 200 under a star of 3,000 corners, the shape of the heaviest clips a file
// under 100 KB asks for (the clipper stops at its budget), beside the same
// grid under a star of 40 corners, a large clip of a real file; and the
// dearest steps there are (see ClipScene). Every heavy frame should stay
// under 33 ms, 2 s over 60 frames; the budget aims at 10 ms.
//
// Drawing what a clip keeps: a whole frame (update, the node's draw, the
// renderer and the software rasteriser) of a skeleton whose clipping
// triangle cuts each of 15 meshes of 8,000 triangles into hexagons, the
// dearest thing to draw a clip can make, beside the same frame with the 15
// meshes unclipped. A draw should stay within 10 ms.

#include "editor-support/spine/SkeletonBinaryWriter.h"
#include "editor-support/spine/SkeletonFixtures.h"

#include "2d/core/Director.h"
#include "2d/core/Node.h"
#include "2d/core/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "editor-support/spine/SkeletonRenderer.h"
#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/animation/AnimationState.h"
#include "editor-support/spine/runtime/animation/AnimationStateData.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/SkeletonClipping.h"
#include "editor-support/spine/runtime/data/Atlas.h"
#include "editor-support/spine/runtime/data/AtlasAttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"
#include "editor-support/spine/runtime/data/SkeletonJson.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"
#include "platform/FileUtils.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Renderer.h"
#include "support/TempTree.h"

#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSkeletons = 100;
constexpr int kBones = 30;
constexpr float kFrame = 1.0f / 60.0f;

void BM_SkeletonsAnimating(benchmark::State& state)
{
    const std::string atlasText = e2d::test::skeletons::chainAtlas();
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
    spine::AtlasAttachmentLoader loader(atlas.get());
    spine::SkeletonJson reader(&loader);
    const std::string json = e2d::test::skeletons::chainSkeleton(kBones, 1.0f);
    std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(json.data(), json.size()));
    if (!data) {
        state.SkipWithError("the generated skeleton was refused");
        return;
    }
    spine::AnimationStateData stateData(data.get());
    std::vector<std::unique_ptr<spine::Skeleton>> skeletons;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    for (int i = 0; i < kSkeletons; ++i) {
        skeletons.push_back(std::make_unique<spine::Skeleton>(data.get()));
        states.push_back(std::make_unique<spine::AnimationState>(&stateData));
        states.back()->setAnimation(0, data->findAnimation("wave"), true);
        // Spread the skeletons over the animation.
        states.back()->update(static_cast<float>(i) / kSkeletons);
    }
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            states[i]->update(kFrame);
            states[i]->apply(*skeletons[i]);
            skeletons[i]->updateWorldTransform();
        }
        benchmark::DoNotOptimize(skeletons.back()->getBones().back()->worldX);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
    state.SetLabel("floor: BM_PlainNodeTransformFloor");
}

// 26 bones in a chain (b0 … b25), two IK targets and a transform target
// under the root, one spare: 30. IK "near" bends b3 and b4 toward t1, "far"
// turns b10 toward t2; "copy" gives b20 half of tt's rotation. Slot "skin"
// on b5 shows a weighted mesh of 8 vertices over b5 and b6; every chain bone
// has a region slot. "wave" turns every chain bone, moves the targets and
// deforms the mesh.
std::string riggedSkeleton()
{
    std::string bones = "{\"name\": \"b0\"}";
    for (int i = 1; i < 26; ++i)
        bones += ", {\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i - 1) +
                 "\", \"x\": 10, \"rotation\": 3, \"length\": 10}";
    bones += ", {\"name\": \"t1\", \"parent\": \"b0\", \"x\": 40, \"y\": 20}"
             ", {\"name\": \"t2\", \"parent\": \"b0\", \"x\": 100, \"y\": -30}"
             ", {\"name\": \"tt\", \"parent\": \"b0\", \"rotation\": 40}"
             ", {\"name\": \"spare\", \"parent\": \"b0\"}";
    std::string slots = "{\"name\": \"skin\", \"bone\": \"b5\", \"attachment\": \"skin\"}";
    std::string regions;
    for (int i = 0; i < 26; ++i) {
        const std::string n = std::to_string(i);
        slots += ", {\"name\": \"s" + n + "\", \"bone\": \"b" + n + "\", \"attachment\": \"cell\"}";
        regions += ", \"s" + n + "\": {\"cell\": {\"width\": 8, \"height\": 8}}";
    }
    // Eight vertices, each half on b5 and half on b6 (bone indices 5, 6).
    std::string uvs, vertices, triangles;
    for (int v = 0; v < 8; ++v) {
        const float x = static_cast<float>(v % 4) * 3.0f, y = v < 4 ? 0.0f : 6.0f;
        uvs += std::string(v ? ", " : "") + std::to_string(x / 9.0f) + ", " + std::to_string(y / 6.0f);
        vertices += std::string(v ? ", " : "") + "2, 5, " + std::to_string(x) + ", " + std::to_string(y) +
                    ", 0.5, 6, " + std::to_string(x - 10.0f) + ", " + std::to_string(y) + ", 0.5";
    }
    for (int q = 0; q < 3; ++q) {
        const std::string a = std::to_string(q), b = std::to_string(q + 1), c = std::to_string(q + 5),
                          d = std::to_string(q + 4);
        triangles += std::string(q ? ", " : "") + a + ", " + b + ", " + c + ", " + c + ", " + d + ", " + a;
    }
    std::string rotations;
    for (int i = 1; i < 26; ++i)
        rotations += std::string(i > 1 ? ", " : "") + "\"b" + std::to_string(i) +
                     "\": {\"rotate\": [{\"time\": 0, \"angle\": 0, \"curve\": [0.25, 0, 0.75, 1]}, "
                     "{\"time\": 0.5, \"angle\": 12}, {\"time\": 1, \"angle\": 0}]}";
    std::string offsets;
    for (int i = 0; i < 16; ++i)
        offsets += std::string(i ? ", " : "") + (i % 2 ? "1.5" : "-2");
    return "{\"skeleton\": {\"width\": 100, \"height\": 100}, \"bones\": [" + bones + "], \"slots\": [" + slots +
           "], \"ik\": [{\"name\": \"near\", \"bones\": [\"b3\", \"b4\"], \"target\": \"t1\"}, "
           "{\"name\": \"far\", \"order\": 1, \"bones\": [\"b10\"], \"target\": \"t2\"}], "
           "\"transform\": [{\"name\": \"copy\", \"order\": 2, \"bones\": [\"b20\"], \"target\": \"tt\", "
           "\"rotateMix\": 0.5, \"translateMix\": 0, \"scaleMix\": 0, \"shearMix\": 0}], "
           "\"skins\": {\"default\": {\"skin\": {\"skin\": {\"type\": \"mesh\", \"path\": \"cell\", \"uvs\": [" +
           uvs + "], \"triangles\": [" + triangles + "], \"vertices\": [" + vertices + "], \"hull\": 8}}" + regions +
           "}}, \"animations\": {\"wave\": {\"bones\": {" + rotations +
           ", \"t1\": {\"translate\": [{\"time\": 0}, {\"time\": 0.5, \"x\": -10, \"y\": 15}, {\"time\": 1}]}"
           ", \"t2\": {\"translate\": [{\"time\": 0}, {\"time\": 0.5, \"x\": 20, \"y\": 5}, {\"time\": 1}]}"
           ", \"tt\": {\"rotate\": [{\"time\": 0}, {\"time\": 1, \"angle\": 90}]}}"
           ", \"deform\": {\"default\": {\"skin\": {\"skin\": [{\"time\": 0}, {\"time\": 0.5, \"vertices\": [" +
           offsets + "]}, {\"time\": 1}]}}}}}}";
}

struct Rig {
    std::unique_ptr<spine::Atlas> atlas;
    std::unique_ptr<spine::AtlasAttachmentLoader> loader;
    Rig()
    {
        const std::string atlasText = e2d::test::skeletons::chainAtlas();
        atlas.reset(spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
        loader = std::make_unique<spine::AtlasAttachmentLoader>(atlas.get());
    }
};

void BM_RiggedSkeletonsAnimating(benchmark::State& state)
{
    Rig rig;
    spine::SkeletonJson reader(rig.loader.get());
    const std::string json = riggedSkeleton();
    std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(json.data(), json.size()));
    if (!data || data->getBones().size() != static_cast<std::size_t>(kBones)) {
        state.SkipWithError("the rigged skeleton was refused");
        return;
    }
    spine::AnimationStateData stateData(data.get());
    std::vector<std::unique_ptr<spine::Skeleton>> skeletons;
    std::vector<std::unique_ptr<spine::AnimationState>> states;
    for (int i = 0; i < kSkeletons; ++i) {
        skeletons.push_back(std::make_unique<spine::Skeleton>(data.get()));
        states.push_back(std::make_unique<spine::AnimationState>(&stateData));
        states.back()->setAnimation(0, data->findAnimation("wave"), true);
        states.back()->update(static_cast<float>(i) / kSkeletons);
    }
    std::vector<float> world(16);
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            states[i]->update(kFrame);
            states[i]->apply(*skeletons[i]);
            skeletons[i]->updateWorldTransform();
            const spine::Slot& slot = *skeletons[i]->getSlots().front();
            static_cast<const spine::MeshAttachment*>(slot.attachment)->computeWorldVertices(slot, world.data());
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::DoNotOptimize(skeletons.back()->getBones().back()->worldX);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
    state.SetLabel("floor: BM_PlainNodeTransformFloor");
}

void BM_LoadRiggedJson(benchmark::State& state)
{
    Rig rig;
    const std::string json = riggedSkeleton();
    for (auto _ : state) {
        spine::SkeletonJson reader(rig.loader.get());
        std::unique_ptr<spine::SkeletonData> data(reader.readSkeletonData(json.data(), json.size()));
        if (!data) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(json.size()));
}

void BM_LoadRiggedBinary(benchmark::State& state)
{
    Rig rig;
    const std::string bytes = e2d::test::skeletons::skeletonBinary(riggedSkeleton());
    for (auto _ : state) {
        spine::SkeletonBinary reader(rig.loader.get());
        std::unique_ptr<spine::SkeletonData> data(
            reader.readSkeletonData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        if (!data) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
    state.SetLabel("peer: BM_LoadRiggedJson");
}

// A polygon of `corners` corners over a grid of 63 x 63 squares, two
// triangles each, spanning 200 x 200: a star (tips 100 and 50 from the
// centre in turn), or a convex one (every corner 100 from it), whose pieces
// are thin slices from one corner that reach over many triangles each.
//
// Or the dearest kind of step: a saw of `corners` / 2 teeth along the
// diagonal, each tooth a thin piece from corner to corner of the square, over
// 21,000 copies of one triangle below the saw's lower left end that reaches
// across the lines of the teeth. Every triangle's box meets every piece's,
// the triangle misses them all and its clip goes through the piece's edges
// before nothing is left, so every step clips and nothing is drawn.
enum class ClipShape { Star, Convex, Saw };

struct ClipScene {
    std::vector<float> polygon, positions, uvs;
    std::vector<unsigned short> indices;

    ClipScene(int corners, ClipShape shape)
    {
        if (shape == ClipShape::Saw) {
            makeSaw(corners / 2);
            return;
        }
        if (shape == ClipShape::Star) {
            for (const double value : e2d::test::skeletons::starPolygon(corners))
                polygon.push_back(static_cast<float>(value));
        } else {
            for (int i = 0; i < corners; ++i) {
                const double angle = 2.0 * 3.14159265358979 * i / corners;
                polygon.push_back(static_cast<float>(100.0 * std::cos(angle)));
                polygon.push_back(static_cast<float>(100.0 * std::sin(angle)));
            }
        }
        constexpr int kSide = 64;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                positions.push_back(-100.0f + 200.0f * x / (kSide - 1));
                positions.push_back(-100.0f + 200.0f * y / (kSide - 1));
                uvs.push_back(static_cast<float>(x) / (kSide - 1));
                uvs.push_back(static_cast<float>(y) / (kSide - 1));
            }
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x) {
                const auto corner = [](int cx, int cy) { return static_cast<unsigned short>(cy * kSide + cx); };
                for (unsigned short index : {corner(x, y), corner(x + 1, y), corner(x + 1, y + 1), corner(x + 1, y + 1),
                                             corner(x, y + 1), corner(x, y)})
                    indices.push_back(index);
            }
    }

    void makeSaw(int teeth)
    {
        // Up one end of the square and down the other, half a unit higher
        // each time; then back round the left.
        constexpr float kRise = 0.5f;
        for (int i = 0; i < teeth; ++i) {
            const float rise = kRise * static_cast<float>(i);
            polygon.insert(polygon.end(), {-100.0f, -100.0f + rise, 100.0f, 100.0f + rise});
        }
        polygon.insert(polygon.end(), {-150.0f, 100.0f + kRise * static_cast<float>(teeth - 1)});
        // Past the saw's lower left end, across the lines of its teeth.
        positions = {-60.0f, -250.0f, -300.0f, 150.0f, -300.0f, -250.0f};
        uvs = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
        for (int t = 0; t < 21000; ++t)
            indices.insert(indices.end(), {0, 1, 2});
    }
};

void clipFrames(benchmark::State& state, int corners, ClipShape shape)
{
    const ClipScene scene(corners, shape);
    spine::SkeletonClipping clipping;
    std::vector<float> positions, uvs;
    std::vector<unsigned short> indices;
    for (auto _ : state) {
        clipping.setWorkBudget(spine::SkeletonClipping::kWorkPerDraw);
        clipping.begin(scene.polygon);
        clipping.clipTriangles(scene.positions.data(), scene.uvs.data(), scene.indices.data(),
                               static_cast<int>(scene.indices.size()), positions, uvs, indices);
        clipping.end();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["steps"] = static_cast<double>(clipping.workDone());
    state.counters["cut"] = clipping.wasCut() ? 1 : 0;
    state.counters["drawn"] = static_cast<double>(indices.size() / 3);
}

void BM_ClipHeavyFrame(benchmark::State& state)
{
    clipFrames(state, 3000, ClipShape::Star);
    state.SetLabel("peer: BM_ClipRealSizedFrame");
}

// The dearest clip per step: 200 convex corners cut into slices whose
// bounds overlap most of the grid, so nearly every step clips a triangle.
void BM_ClipConvexFrame(benchmark::State& state)
{
    clipFrames(state, 200, ClipShape::Convex);
    state.SetLabel("peer: BM_ClipRealSizedFrame");
}

// The dearest step there is: every one clips a triangle that misses.
void BM_ClipDearestFrame(benchmark::State& state)
{
    clipFrames(state, 200, ClipShape::Saw);
    state.SetLabel("peer: BM_ClipRealSizedFrame");
}

void BM_ClipRealSizedFrame(benchmark::State& state)
{
    clipFrames(state, 40, ClipShape::Star);
}

void BM_PlainNodeTransformFloor(benchmark::State& state)
{
    std::vector<e2d::Node*> roots;
    std::vector<e2d::Node*> nodes;
    for (int i = 0; i < kSkeletons; ++i) {
        e2d::Node* root = e2d::Node::create();
        root->retain();
        roots.push_back(root);
        e2d::Node* parent = root;
        for (int b = 0; b < kBones; ++b) {
            e2d::Node* node = e2d::Node::create();
            node->setPosition(b ? 10.0f : 0.0f, 0.0f);
            parent->addChild(node);
            nodes.push_back(node);
            parent = node;
        }
    }
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->setRotation(angle + static_cast<float>(i % kBones));
            nodes[i]->setPositionX(static_cast<float>(i % 3));
        }
        for (e2d::Node* root : roots)
            root->visit(nullptr, e2d::Mat4::IDENTITY, 0);
        benchmark::DoNotOptimize(nodes.back()->getModelViewTransform().m[12]);
    }
    state.SetItemsProcessed(state.iterations() * kSkeletons * kBones);
    for (e2d::Node* root : roots)
        root->release();
}

} // namespace

// 15 slots, each a mesh of 8,000 copies of one small triangle pointing down
// (as many as one draw command takes once each is a hexagon); with `clip`,
// a clipping triangle pointing up over all of them cuts each copy into a
// hexagon a few pixels across.
std::string hexagonSkeleton(bool clip)
{
    namespace sk = e2d::test::skeletons;
    std::string triangles = "0,1,2";
    for (int t = 1; t < 8000; ++t)
        triangles += ",0,1,2";
    sk::SkeletonJsonWriter writer;
    writer.bone("root");
    if (clip)
        writer.slot("clip", "root", "up");
    for (int i = 0; i < 15; ++i)
        writer.slot("m" + std::to_string(i), "root", "down");
    if (clip)
        writer.attachment("default", "clip", "up",
                          "\"type\": \"clipping\", \"end\": \"m14\", \"vertexCount\": 3, "
                          "\"vertices\": [0,2, -1.732,-1, 1.732,-1]");
    for (int i = 0; i < 15; ++i)
        writer.attachment("default", "m" + std::to_string(i), "down",
                          "\"type\": \"mesh\", \"path\": \"cell\", \"uvs\": [0.5,1, 1,0, 0,0], \"triangles\": [" +
                              triangles + "], \"vertices\": [0,-2, 1.732,1, -1.732,1], \"hull\": 3");
    return writer.str();
}

// The node, with what its clip spent in the last draw.
class ClipCountingRenderer : public spine::SkeletonRenderer {
public:
    static ClipCountingRenderer* create(const std::string& json, const std::string& atlas)
    {
        auto* node = new ClipCountingRenderer();
        if (!node->initWithJsonFile(json, atlas)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    std::size_t clipSteps() const { return clipper().workDone(); }
    bool clipCut() const { return clipper().wasCut(); }
};

// Frames of a director drawing the skeleton on a headless surface.
void drawFrames(benchmark::State& state, bool clip)
{
    const e2d::test::TempTree folder;
    const std::string& dir = folder.root();
    std::ofstream(dir + "hexagons.json") << hexagonSkeleton(clip);
    std::ofstream(dir + "chain.atlas") << e2d::test::skeletons::chainAtlas();
    std::ofstream(dir + "chain.png", std::ios::binary)
        << e2d::test::skeletons::pagePng(16, 16, {{"cell", 0, 0, 8, 8, 0xFFFFFFFFu, false}});
    e2d::Director* director = e2d::Director::getInstance();
    e2d::GLViewImpl* view = e2d::GLViewImpl::createHeadless("bench", 480, 320);
    if (!view) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    director->setOpenGLView(view);
    e2d::FileUtils::getInstance()->addSearchPath(dir, true);
    e2d::Scene* scene = e2d::Scene::create();
    director->runWithScene(scene);
    auto* node = ClipCountingRenderer::create("hexagons.json", "chain.atlas");
    if (!node) {
        state.SkipWithError("the generated skeleton was refused");
        return;
    }
    node->setPosition(240, 160);
    scene->addChild(node);
    director->mainLoop(kFrame);
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(kFrame);
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst;
    state.counters["vertices"] = static_cast<double>(director->getRenderer()->getDrawnVertices());
    state.counters["steps"] = static_cast<double>(node->clipSteps());
    state.counters["cut"] = node->clipCut() ? 1 : 0;
    director->end();
    director->mainLoop();
}

void BM_ClippedHexagonsDraw(benchmark::State& state)
{
    drawFrames(state, true);
    state.SetLabel("peer: BM_UnclippedTrianglesDraw");
}

void BM_UnclippedTrianglesDraw(benchmark::State& state)
{
    drawFrames(state, false);
}

BENCHMARK(BM_SkeletonsAnimating);
BENCHMARK(BM_PlainNodeTransformFloor);
BENCHMARK(BM_RiggedSkeletonsAnimating);
BENCHMARK(BM_LoadRiggedJson);
BENCHMARK(BM_LoadRiggedBinary);
BENCHMARK(BM_ClipHeavyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipConvexFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipDearestFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipRealSizedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClippedHexagonsDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnclippedTrianglesDraw)->Unit(benchmark::kMillisecond);
