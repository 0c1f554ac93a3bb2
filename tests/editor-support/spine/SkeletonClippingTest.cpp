// Clipping on the CPU: triangles clipped against convex and concave
// polygons of either winding keep exactly the covered area, with texture
// coordinates following the positions.

#include "editor-support/spine/runtime/attachments/SkeletonClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace e2d {
namespace {

float areaOf(const std::vector<float>& positions, const std::vector<unsigned short>& indices)
{
    float area = 0.0f;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const float* a = &positions[indices[t] * 2u];
        const float* b = &positions[indices[t + 1] * 2u];
        const float* c = &positions[indices[t + 2] * 2u];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0f;
    }
    return area;
}

TEST(SkeletonClippingTest, TrianglesKeepTheAreaThePolygonCovers)
{
    // A 20 x 20 square (two triangles) from (0, 0), u = x / 20, v = y / 20.
    const float positions[] = {0, 0, 20, 0, 20, 20, 0, 20};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const unsigned short indices[] = {0, 1, 2, 2, 3, 0};
    const struct {
        const char* what;
        std::vector<float> polygon;
        float area;
    } rows[] = {
        {"square inside", {5, 5, 15, 5, 15, 15, 5, 15}, 100},
        {"same square, clockwise", {5, 5, 5, 15, 15, 15, 15, 5}, 100},
        {"overhanging the left edge", {-10, -10, 10, -10, 10, 30, -10, 30}, 200},
        // An L: the square without its top-right quarter (concave).
        {"L shape", {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20}, 300},
        {"far away", {100, 100, 110, 100, 105, 110}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        spine::SkeletonClipping clipping;
        ASSERT_TRUE(clipping.begin(row.polygon));
        std::vector<float> outPositions, outUVs;
        std::vector<unsigned short> outIndices;
        clipping.clipTriangles(positions, uvs, indices, 6, outPositions, outUVs, outIndices);
        EXPECT_NEAR(areaOf(outPositions, outIndices), row.area, 1e-2f);
        ASSERT_EQ(outPositions.size(), outUVs.size());
        for (std::size_t i = 0; i < outPositions.size(); ++i)
            EXPECT_NEAR(outUVs[i], outPositions[i] / 20.0f, 1e-5f);
    }
    spine::SkeletonClipping clipping;
    EXPECT_FALSE(clipping.begin({0, 0, 1, 1}));
    EXPECT_FALSE(clipping.isClipping());
}

// Cutting up the polygon and clipping spend steps of a budget. Out of steps,
// the clip stays on and drops the rest: what is drawn is never more than the
// polygon covers. A budget of exactly what the clip costs draws it whole, one
// step less does not.
TEST(SkeletonClippingTest, WorkStopsAtTheBudgetAndDropsTheRest)
{
    // The L of the test above over the same square: the first triangle
    // (below the diagonal) keeps 150 of the L's 300.
    const std::vector<float> l = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
    const float positions[] = {0, 0, 20, 0, 20, 20, 0, 20};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const unsigned short indices[] = {0, 1, 2, 2, 3, 0};
    // What cutting the L, clipping the first triangle and clipping both cost.
    auto cost = [&](int indexCount) {
        spine::SkeletonClipping probe;
        EXPECT_TRUE(probe.begin(l));
        const std::size_t cutting = probe.workDone();
        std::vector<float> p, u;
        std::vector<unsigned short> i;
        probe.clipTriangles(positions, uvs, indices, indexCount, p, u, i);
        EXPECT_FALSE(probe.wasCut());
        return std::make_pair(cutting, probe.workDone());
    };
    const std::size_t cutting = cost(0).first;
    const std::size_t firstTriangle = cost(3).second;
    const std::size_t whole = cost(6).second;
    ASSERT_GT(cutting, 4u);
    ASSERT_GE(firstTriangle, cutting + 4 * spine::SkeletonClipping::kClipSteps / 2)
        << "a clipped triangle costs what the clip costs, not one step";
    const struct {
        const char* what;
        std::size_t budget;
        bool cut;
        float area;
    } rows[] = {
        {"a draw's budget", spine::SkeletonClipping::kWorkPerDraw, false, 300},
        {"exactly what the whole clip costs", whole, false, 300},
        {"one step less", whole - 1, true, -1},
        {"enough for the first triangle only", firstTriangle, true, 150},
        {"out while cutting up the polygon", cutting / 2, true, 0},
        {"none", 0, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        spine::SkeletonClipping clipping;
        clipping.setWorkBudget(row.budget);
        ASSERT_TRUE(clipping.begin(l));
        EXPECT_TRUE(clipping.isClipping());
        std::vector<float> outPositions, outUVs;
        std::vector<unsigned short> outIndices;
        clipping.clipTriangles(positions, uvs, indices, 6, outPositions, outUVs, outIndices);
        EXPECT_EQ(clipping.wasCut(), row.cut);
        const float area = areaOf(outPositions, outIndices);
        if (row.area >= 0)
            EXPECT_NEAR(area, row.area, 1e-2f);
        else
            EXPECT_TRUE(area >= 150 - 1e-2f && area <= 300 + 1e-2f) << area;
        // A clip started after the budget ran out draws nothing either.
        if (row.cut) {
            ASSERT_TRUE(clipping.begin({0, 0, 20, 0, 20, 20, 0, 20}));
            clipping.clipTriangles(positions, uvs, indices, 6, outPositions, outUVs, outIndices);
            EXPECT_TRUE(outIndices.empty());
        }
        // A new budget clears the cut.
        clipping.setWorkBudget(spine::SkeletonClipping::kWorkPerDraw);
        EXPECT_FALSE(clipping.wasCut());
        EXPECT_EQ(clipping.workDone(), 0u);
    }
}

// What a clip keeps is drawn after it, and each corner costs the draw more
// than the clip: a triangle cut into a hexagon by a triangle the other way
// up costs its clip and six corners. 119,900 such triangles (11 meshes of
// 10,900) once cost 1.92 million steps, under the budget, and drew 719,400
// corners; now the draw stops at the budget.
TEST(SkeletonClippingTest, TheCornersAClipKeepsCountInItsCost)
{
    const std::vector<float> up = {0, 100, -86.6f, -50, 86.6f, -50};
    const float positions[] = {0, -100, 86.6f, 50, -86.6f, 50};
    const float uvs[] = {0, 0, 1, 0, 1, 1};
    constexpr std::size_t kHexagon = spine::SkeletonClipping::kClipSteps + 6 * spine::SkeletonClipping::kCornerSteps;
    struct Clip {
        std::size_t cutting = 0, spent = 0, corners = 0;
        bool cut = false;
    };
    // One draw: `slots` meshes of `triangles` copies of the triangle each
    // (at most 10,922 hexagons fit one mesh's 16-bit indices).
    auto draw = [&](int slots, int triangles) {
        std::vector<unsigned short> indices;
        for (int t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {0, 1, 2});
        spine::SkeletonClipping clipping;
        clipping.setWorkBudget(spine::SkeletonClipping::kWorkPerDraw);
        EXPECT_TRUE(clipping.begin(up));
        Clip result;
        result.cutting = clipping.workDone();
        for (int slot = 0; slot < slots; ++slot) {
            std::vector<float> outPositions, outUVs;
            std::vector<unsigned short> outIndices;
            clipping.clipTriangles(positions, uvs, indices.data(), static_cast<int>(indices.size()), outPositions,
                                   outUVs, outIndices);
            result.corners += outPositions.size() / 2;
        }
        result.spent = clipping.workDone();
        result.cut = clipping.wasCut();
        return result;
    };
    const Clip one = draw(1, 1);
    ASSERT_FALSE(one.cut);
    ASSERT_EQ(one.corners, 6u) << "a hexagon";
    EXPECT_EQ(one.spent - one.cutting, kHexagon);

    // As many as the budget pays for are drawn whole; beyond them the draw
    // stops at the budget.
    const std::size_t affordable = (spine::SkeletonClipping::kWorkPerDraw - one.cutting) / kHexagon;
    const int perSlot = 10000;
    const int slots = static_cast<int>(affordable / perSlot);
    const Clip within = draw(slots, perSlot);
    EXPECT_FALSE(within.cut);
    EXPECT_EQ(within.corners, static_cast<std::size_t>(slots) * perSlot * 6);
    const Clip flood = draw(11, 10900);
    EXPECT_TRUE(flood.cut);
    EXPECT_EQ(flood.spent, spine::SkeletonClipping::kWorkPerDraw);
    EXPECT_LE(flood.corners, affordable * 6);
    EXPECT_LT(flood.corners, 719400u / 3) << "the corners 11 meshes of 10,900 such triangles once drew";
}

} // namespace
} // namespace e2d
