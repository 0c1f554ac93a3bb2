// Files made to cost much from few bytes: each generated shape, under
// 100 KB in either form, is refused with one line while the reader holds
// under 64 MiB at once (what the reader allows a file of that size, with
// room) and asks for under 256 MiB in all, measured through the sanitizer
// runtime's allocation hooks. The reader's renderer loader is used: it
// hangs vertices of its own on every mesh.

#include "editor-support/spine/SkeletonBinaryWriter.h"
#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/E2dAttachmentLoader.h"
#include "editor-support/spine/runtime/data/SkeletonBinary.h"
#include "support/AllocationProbe.h"

#include <chrono>
#include <string>

namespace e2d {
namespace {

constexpr std::size_t kMaxFileBytes = 100 * 1024;

// A skeleton of one slot "s" on the root showing `attachment` of the default
// skin, the other entries given whole.
std::string skeleton(const std::string& attachments, const std::string& rest)
{
    return "{\"skeleton\": {\"spine\": \"3.8.99\"}, \"bones\": [{\"name\": \"root\"}], "
           "\"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"attachment\": \"m\"}], "
           "\"skins\": {\"default\": {\"s\": {" +
           attachments + "}}}" + rest + "}";
}

// n zeros as JSON list items.
std::string zeros(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += i ? ",0" : "0";
    return out;
}

// An unweighted mesh "m" of n vertices on the region "red", all at 0.
std::string mesh(int n)
{
    return "\"m\": {\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [" + zeros(2 * n) +
           "], \"triangles\": [0,1,2], \"vertices\": [" + zeros(2 * n) + "], \"hull\": 3}";
}

// Each shape comes as the JSON text to read, or as the JSON text of the
// file whose binary form is read: the forms spend their bytes differently,
// so each is sized to make the most of its 100 KB.

// Keys of deform timelines on a path "m" that spell no value: every key
// holds all of the path's values. Each animation has one timeline of as
// many keys as one timeline may hold.
std::string deformBomb(bool binary)
{
    const int vertices = binary ? 5100 : 4002, animations = binary ? 21 : 40, keys = binary ? 390 : 500;
    std::string list;
    for (int a = 0; a < animations; ++a) {
        std::string timeline;
        for (int k = 0; k < keys; ++k)
            timeline += k ? ",{}" : "{}";
        list += std::string(a ? "," : "") + "\"d" + std::to_string(a) +
                "\": {\"deform\": {\"default\": {\"s\": {\"m\": [" + timeline + "]}}}}";
    }
    return skeleton("\"m\": {\"type\": \"path\", \"vertexCount\": " + std::to_string(vertices) + ", \"vertices\": [" +
                        zeros(2 * vertices) + "], \"lengths\": [" + zeros(vertices / 3) + "]}",
                    ", \"animations\": {" + list + "}");
}

// Linked meshes that all take the vertices of one large mesh.
std::string linkedFan(bool binary)
{
    const int vertices = binary ? 3000 : 6000, links = binary ? 3000 : 960;
    std::string list = mesh(vertices);
    for (int i = 0; i < links; ++i)
        list += ",\"a" + std::to_string(i) + "\":{\"type\":\"linkedmesh\",\"parent\":\"m\",\"path\":\"red\"}";
    return skeleton(list, "");
}

// Event keys that each take their event's long text.
std::string eventBomb(bool binary)
{
    const int keys = binary ? 4500 : 3800;
    std::string list;
    for (int i = 0; i < keys; ++i)
        list += i ? ",{\"name\":\"e\"}" : "{\"name\":\"e\"}";
    return skeleton("\"m\": {\"path\": \"red\"}", ", \"events\": {\"e\": {\"string\": \"" + std::string(50000, 'x') +
                                                      "\"}}, \"animations\": {\"a\": {\"events\": [" + list + "]}}");
}

// A hull of two thousand million vertices.
std::string hullOverflow(bool)
{
    return skeleton("\"m\": {\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [0,0, 1,0, 0,1], "
                    "\"triangles\": [0,1,2], \"vertices\": [0,0, 1,0, 0,1], \"hull\": 2000000000}",
                    "");
}

class SkeletonHostileInputTest : public test::SkeletonRuntimeFixture {
protected:
    static bool read(const std::string& bytes, bool binary)
    {
        const std::string atlasText = standardAtlas();
        std::unique_ptr<spine::Atlas> atlas(
            spine::Atlas::createFromMemory(atlasText.data(), atlasText.size(), "", nullptr, false));
        spine::E2dAttachmentLoader loader(atlas.get());
        std::unique_ptr<spine::SkeletonData> data;
        if (binary) {
            spine::SkeletonBinary reader(&loader);
            data.reset(reader.readSkeletonData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        } else {
            spine::SkeletonJson reader(&loader);
            data.reset(reader.readSkeletonData(bytes.data(), bytes.size()));
        }
        return data != nullptr;
    }
};

TEST_F(SkeletonHostileInputTest, CostlyShapesAreBoundedByTheFileSize)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    const struct {
        const char* shape;
        std::string (*make)(bool binary);
        const char* reason;
    } rows[] = {
        {"deform bomb", deformBomb, "beyond what the file spells out"},
        {"linked fan", linkedFan, "beyond what the file spells out"},
        {"event bomb", eventBomb, "beyond what the file spells out"},
        {"hull overflow", hullOverflow, "'hull' counts 2000000000 of the mesh's 3 vertices"},
    };
    for (const auto& row : rows) {
        for (const bool binary : {false, true}) {
            const std::string bytes = binary ? test::skeletons::skeletonBinary(row.make(true)) : row.make(false);
            SCOPED_TRACE(std::string(row.shape) + (binary ? ", binary, " : ", JSON, ") + std::to_string(bytes.size()) +
                         " bytes");
            ASSERT_FALSE(bytes.empty());
            ASSERT_LT(bytes.size(), kMaxFileBytes);
            logCapture->clear();
            const auto start = std::chrono::steady_clock::now();
            std::size_t peak = 0, total = 0;
            bool made = false;
            {
                e2dtest::AllocationProbe probe;
                made = read(bytes, binary);
                peak = probe.peak();
                total = probe.total();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            RecordProperty(std::string(row.shape) + (binary ? " binary" : " json"),
                           std::to_string(peak >> 20) + " MiB held, " + std::to_string(total >> 20) + " MiB asked, " +
                               std::to_string(seconds) + " s");
            EXPECT_FALSE(made);
            ASSERT_EQ(logCapture->size(), 1u);
            EXPECT_NE(logCapture->line(0).find(row.reason), std::string::npos) << logCapture->line(0);
            EXPECT_LT(peak, std::size_t(64) << 20);
            EXPECT_LT(total, std::size_t(256) << 20);
        }
    }
}

} // namespace
} // namespace e2d
