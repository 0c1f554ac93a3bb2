// Skeleton and atlas files from outside: what is read, and what is refused
// (with one log line, never a crash).

#include "editor-support/spine/SkeletonRuntimeFixture.h"

#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/data/Skin.h"

namespace e2d {
namespace {

using test::skeletons::keys;
using test::skeletons::SkeletonJsonWriter;

// Builds skeleton JSON and atlas text in memory, hands them to the loaders, and checks either the
// values read or the refusal. The cases grow from one small valid skeleton or one valid page
// header, with a single thing added or damaged, so a refusal can be pinned on that change.
// Refusals are judged by a null result together with the captured log. That log is shared by all
// passes of a loop, so each pass clears it before loading and then counts lines.
class SkeletonInputTest : public test::SkeletonRuntimeFixture {
protected:
    // Returned by value, so each caller may add to its own copy. The refusal table swaps exact
    // pieces of the resulting text, so a changed name or number here can leave a row with nothing
    // to replace.
    static SkeletonJsonWriter base()
    {
        SkeletonJsonWriter w;
        // The x of 5 is the number that the "number as text" and "huge number" rows overwrite.
        // With only bones 0 and 1 here, a mesh weight on bone 9 has nothing to refer to.
        w.bone("root").bone("arm", "root", 5, 0, 0, 10);
        // Being the only slot, it has nowhere to move in the draw order: the row that shifts it by
        // 3 must land outside.
        w.slot("hand", "arm", "red");
        // The 8 x 8 size is matched as text by the mesh rows, which put mesh members in place of
        // width and height to turn this region into a mesh.
        w.region("default", "hand", "red", 8, 8);
        w.event("hit");
        return w;
    }

    // The caller owns the returned atlas and wraps it in a unique_ptr. The length travels with the
    // pointer, so text holding a NUL byte arrives whole instead of ending there.
    static spine::Atlas* readAtlas(const std::string& text)
    {
        return spine::Atlas::createFromMemory(text.data(), text.size(), "", nullptr, false);
    }
};

TEST_F(SkeletonInputTest, AWellFormedFileReadsWhole)
{
    SkeletonJsonWriter w = base();
    // The second key carries a time and no angle, yet it still has to count toward the duration
    // checked below.
    w.animation("idle", "\"bones\": {\"arm\": {\"rotate\": " + keys({{0.0f, "\"angle\": 5"}, {2.0f, ""}}) + "}}");
    // A UTF-8 byte-order mark in front is skipped.
    test::LoadedSkeleton loaded = load("\xEF\xBB\xBF" + w.str());
    // Stops the test here on failure, since every later check reads through loaded.data. The last
    // log line is printed as the reason, if there is one.
    ASSERT_NE(loaded.data, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    // A file can load and still log a line about skipped parts, so a non-null result alone would
    // not show that everything was read.
    EXPECT_TRUE(logCapture->empty());
    EXPECT_EQ(loaded.data->getBones().size(), 2u);
    // Compares addresses: the parent link must point at the very bone object the same skeleton
    // data hands out for "root".
    EXPECT_EQ(loaded.data->findBone("arm")->parent, loaded.data->findBone("root"));
    EXPECT_EQ(loaded.data->getSlots().size(), 1u);
    ASSERT_NE(loaded.data->getDefaultSkin(), nullptr);
    EXPECT_EQ(loaded.data->getDefaultSkin()->getAttachmentCount(), 1u);
    EXPECT_FLOAT_EQ(loaded.data->findAnimation("idle")->getDuration(), 2.0f);
    EXPECT_EQ(loaded.data->findEvent("hit")->intValue, 0);
}

TEST_F(SkeletonInputTest, KindsThatAreNotPlayedAreSkippedWithOneLine)
{
    SkeletonJsonWriter w = base();
    // Three vertices make one whole group of handle, anchor and handle, with six numbers to match
    // and a length, so this path is well formed and is kept.
    w.attachment("default", "hand", "rail",
                 "\"type\": \"path\", \"vertexCount\": 3, \"vertices\": [0,0, 5,0, 10,0], \"lengths\": [10]");
    // Timelines of a kind no editor of this format writes are skipped.
    w.animation("bend", "\"bones\": {\"arm\": {\"rotate\": " + keys({{0.0f, ""}}) + "}}, \"wobble\": {}");
    test::LoadedSkeleton loaded = load(w.str());
    ASSERT_NE(loaded.data, nullptr);
    ASSERT_EQ(logCapture->size(), 1u);
    // Only the "wobble" group is counted. The path adds nothing to the attachment count, which
    // shows that it was read and not passed over.
    EXPECT_NE(logCapture->line(0).find("skipped 0 attachments and 1 timelines"), std::string::npos)
        << logCapture->line(0);
}

TEST_F(SkeletonInputTest, PathsWithoutWholeSegmentsAreRefused)
{
    // The cases fail one step later each time: no vertex count; 4 vertices, not a multiple of 3; 3
    // vertices with 4 numbers where 6 are needed; and at last complete vertices without "lengths".
    for (const char* members : {"\"type\": \"path\"", "\"type\": \"path\", \"vertexCount\": 4",
                                "\"type\": \"path\", \"vertexCount\": 3, \"vertices\": [0,0, 5,0]",
                                "\"type\": \"path\", \"vertexCount\": 3, \"vertices\": [0,0, 5,0, 10,0]"}) {
        SCOPED_TRACE(members);
        SkeletonJsonWriter w = base();
        w.attachment("default", "hand", "rail", members);
        logCapture->clear();
        EXPECT_EQ(load(w.str()).data, nullptr);
        EXPECT_EQ(logCapture->size(), 1u);
    }
}

TEST_F(SkeletonInputTest, BadSkeletonFilesAreRefusedWithALogLine)
{
    const std::string good = base().str();
    // Gives a copy of the good file with the first match of `from` swapped, so each row differs
    // from a loadable file in one spot.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        // ASSERT_NE cannot be used in a lambda that returns a string, because it expands to a
        // return without a value.
        EXPECT_NE(at, std::string::npos) << from;
        // replace() yields a reference to the local text, but the lambda's deduced return type is
        // a plain std::string, so the caller receives a copy that outlives it.
        return text.replace(at, from.size(), to);
    };
    auto withAnimation = [](const std::string& members) {
        SkeletonJsonWriter w = base();
        w.animation("a", members);
        return w.str();
    };
    // A valid mesh of three vertices: three uv pairs, three corner indices and three positions.
    // Adding a hull of 4 is then the sole error, and the same mesh can act as a proper parent for
    // linked meshes.
    const std::string triangle = "\"type\": \"mesh\", \"path\": \"red\", \"uvs\": [0,0, 1,0, 0,1], "
                                 "\"triangles\": [0, 1, 2], \"vertices\": [0,0, 1,0, 0,1]";
    // Attachments of the slot "hand" beside its region "red", by name and
    // members.
    auto withAttachments = [](const std::vector<std::pair<std::string, std::string>>& attachments) {
        SkeletonJsonWriter w = base();
        for (const auto& a : attachments)
            w.attachment("default", "hand", a.first, a.second);
        return w.str();
    };
    // Left open on purpose: a row appends the quoted parent name, so adding "m" in quotes
    // completes the "parent" member.
    const std::string linkTo = "\"type\": \"linkedmesh\", \"path\": \"red\", \"parent\": ";
    // Weighted vertices list a bone count, then bone, x, y and weight for each bone. In "1, 9, 0,
    // 0, 1" one bone is used and its index is 9. In the row cut short, the second vertex announces
    // 3 bones, which takes 12 numbers, and only 2 follow.
    const struct {
        const char* label;
        std::string json;
        // A fragment searched for in the log line, so rewording a loader message means changing
        // its row here as well.
        const char* reason;
    } rows[] = {
        {"malformed JSON", good.substr(0, good.size() / 2), "malformed JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"deep nesting", std::string(200000, '['), "malformed JSON"},
        {"unknown parent bone", replaced("\"parent\": \"root\"", "\"parent\": \"nobody\""), "unknown parent bone"},
        {"parent listed later", "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}, {\"name\": \"b\"}]}",
         "unknown parent bone 'b'"},
        {"unknown slot bone", replaced("\"bone\": \"arm\"", "\"bone\": \"leg\""), "unknown bone 'leg'"},
        {"two bones of one name", replaced("\"name\": \"arm\"", "\"name\": \"root\""), "a second bone"},
        {"bone without name", "{\"bones\": [{\"x\": 1}]}", "no name"},
        {"number as text", replaced("\"x\": 5", "\"x\": \"5\""), "'x' is not a number"},
        {"huge number", replaced("\"x\": 5", "\"x\": 1e300"), "'x' is out of range"},
        {"bad colour", replaced("\"blend\": \"normal\"", "\"blend\": \"normal\", \"color\": \"zz\""), "not a colour"},
        {"unknown blend", replaced("\"blend\": \"normal\"", "\"blend\": \"burn\""), "unknown blend mode"},
        {"unknown region", replaced("\"red\": {", "\"missing\": {"), "region 'missing'"},
        {"unknown attachment type", replaced("\"width\": 8", "\"type\": \"sprite\", \"width\": 8"),
         "unknown attachment type"},
        {"skin of an unknown slot", replaced("\"hand\": {\"red\"", "\"foot\": {\"red\""), "unknown slot 'foot'"},
        {"negative key time",
         withAnimation("\"bones\": {\"arm\": {\"rotate\": " + keys({{-1.0f, "\"angle\": 1"}}) + "}}"), "negative time"},
        {"keys going back in time",
         withAnimation("\"bones\": {\"arm\": {\"rotate\": " + keys({{1.0f, ""}, {0.5f, ""}}) + "}}"), "after a key at"},
        {"animation of an unknown bone",
         withAnimation("\"bones\": {\"leg\": {\"rotate\": " + keys({{0.0f, ""}}) + "}}"), "unknown bone 'leg'"},
        {"animation of an unknown slot",
         withAnimation("\"slots\": {\"foot\": {\"color\": " + keys({{0.0f, ""}}) + "}}"), "unknown slot 'foot'"},
        {"unknown event", withAnimation("\"events\": " + keys({{0.0f, "\"name\": \"boom\""}})), "unknown event"},
        {"unknown curve",
         withAnimation("\"bones\": {\"arm\": {\"rotate\": " + keys({{0.0f, "\"curve\": \"wobble\""}}) + "}}"),
         "unknown curve"},
        {"draw order off the end",
         withAnimation("\"drawOrder\": " + keys({{0.0f, "\"offsets\": [{\"slot\": \"hand\", \"offset\": 3}]"}})),
         "outside the order"},
        {"mesh index past its vertices",
         replaced("\"width\": 8, \"height\": 8",
                  "\"type\": \"mesh\", \"uvs\": [0,0, 1,0, 0,1], \"triangles\": [0, 1, 3], "
                  "\"vertices\": [0,0, 1,0, 0,1]"),
         "triangle index 3"},
        {"mesh weights of an unknown bone",
         replaced("\"width\": 8, \"height\": 8",
                  "\"type\": \"mesh\", \"uvs\": [0,0, 1,0, 0,1], \"triangles\": [0, 1, 2], "
                  "\"vertices\": [1, 9, 0, 0, 1,  1, 0, 0, 0, 1,  1, 0, 0, 0, 1]"),
         "names bone 9"},
        {"mesh weights cut short",
         replaced("\"width\": 8, \"height\": 8",
                  "\"type\": \"mesh\", \"uvs\": [0,0, 1,0, 0,1], \"triangles\": [0, 1, 2], "
                  "\"vertices\": [1, 0, 0, 0, 1,  3, 0, 0]"),
         "bad weight count"},
        {"hull past the vertices", withAttachments({{"m", triangle + ", \"hull\": 4"}}),
         "'hull' counts 4 of the mesh's 3 vertices"},
        {"hull of two thousand million", withAttachments({{"m", triangle + ", \"hull\": 2000000000"}}),
         "'hull' counts 2000000000"},
        // Refusals name the linked mesh as its skin lists it, not by the
        // attachment name it carries.
        {"linked mesh of a region", withAttachments({{"l", linkTo + "\"red\""}}),
         "'skins': linked mesh 'l' of skin 'default': its parent 'red' of skin 'default' is not a mesh"},
        {"linked mesh of a missing parent", withAttachments({{"l", linkTo + "\"nothing\""}}),
         "'skins': linked mesh 'l' of skin 'default': its parent 'nothing' is not in skin 'default'"},
        {"linked mesh of a linked mesh",
         withAttachments({{"m", triangle}, {"L0", "\"name\": \"P\", " + linkTo + "\"L1\""}, {"L1", linkTo + "\"m\""}}),
         "'skins': linked mesh 'L0' of skin 'default': its parent 'L1' of skin 'default' is itself a linked mesh"},
        {"deform keys of a region",
         withAnimation("\"deform\": {\"default\": {\"hand\": {\"red\": " + keys({{0.0f, ""}}) + "}}}"),
         "deform keys of 'red', which is no vertex attachment of its slot"},
        {"mesh of one vertex",
         replaced("\"width\": 8, \"height\": 8", "\"type\": \"mesh\", \"uvs\": [0,0], \"triangles\": [0, 0, 0], "
                                                 "\"vertices\": [0,0]"),
         "'uvs' must hold"},
    };
    for (const auto& row : rows) {
        logCapture->clear();
        test::LoadedSkeleton loaded = load(row.json);
        EXPECT_EQ(loaded.data, nullptr) << row.label;
        // An ASSERT, because line(0) is read next and needs a line to exist. It ends the whole
        // test, while the EXPECT checks let the remaining rows run.
        ASSERT_EQ(logCapture->size(), 1u) << row.label;
        EXPECT_NE(logCapture->line(0).find("refused"), std::string::npos) << logCapture->line(0);
        EXPECT_NE(logCapture->line(0).find(row.reason), std::string::npos) << row.label << ": " << logCapture->line(0);
    }
}

TEST_F(SkeletonInputTest, AtlasTextReadsPagesAndRegions)
{
    // Unindented "key: value" lines belong to the page, an unindented line without a colon starts
    // a region, and indented lines describe that region. The blank line before "second.png" closes
    // the first page, so that name is read as a page and not as another region.
    const std::string text = "\npage one.png\nsize: 64,32\nformat: RGBA8888\nfilter: MipMapLinearNearest,Nearest\n"
                             "repeat: xy\npma: true\nleft\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n"
                             "  orig: 40, 36\n  offset: 4, 2\n  index: 3\nright\n  rotate: true\n  xy: 32, 0\n"
                             "  size: 32, 16\n\nsecond.png\nsize: 8, 8\nfilter: Linear,Linear\nrepeat: none\ndot\n"
                             "  xy: 1, 1\n  size: 2, 2\n";
    std::unique_ptr<spine::Atlas> atlas(readAtlas(text));
    ASSERT_NE(atlas, nullptr) << (logCapture->empty() ? "" : logCapture->last());
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const spine::AtlasPage& first = *atlas->getPages()[0];
    EXPECT_EQ(first.name, "page one.png");
    // The first name after "filter" is for shrinking and the second for enlarging:
    // MipMapLinearNearest reads as 5 and Nearest as 1.
    EXPECT_EQ(first.minFilter, 5);
    EXPECT_EQ(first.magFilter, 1);
    // "repeat: xy" sets both directions to 2, while "none" on the second page gives 1.
    EXPECT_EQ(first.uWrap, 2);
    EXPECT_EQ(first.vWrap, 2);
    EXPECT_TRUE(first.premultipliedAlpha);
    EXPECT_EQ(atlas->getPages()[1]->uWrap, 1);

    const spine::AtlasRegion* left = atlas->findRegion("left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->originalWidth, 40);
    EXPECT_EQ(left->originalHeight, 36);
    EXPECT_FLOAT_EQ(left->offsetX, 4.0f);
    EXPECT_EQ(left->index, 3);
    // Texture coordinates are shares of the 64 x 32 page: the right edge is (0 + 32) / 64 = 0.5
    // and the far edge (0 + 32) / 32 = 1.
    EXPECT_FLOAT_EQ(left->u2, 0.5f);
    EXPECT_FLOAT_EQ(left->v2, 1.0f);
    const spine::AtlasRegion* right = atlas->findRegion("right");
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->rotate);
    EXPECT_EQ(right->originalWidth, 32); // orig defaults to size
    EXPECT_FLOAT_EQ(right->u, 0.5f);
    // The listed 32 x 16 is the unturned size. Turned, the region covers 16 x 32 of the page, so
    // its right edge is (32 + 16) / 64 = 0.75.
    EXPECT_FLOAT_EQ(right->u2, 0.75f); // 16 wide on the page
    EXPECT_FLOAT_EQ(right->v2, 1.0f);  // 32 high
    EXPECT_EQ(atlas->findRegion("dot")->page, atlas->getPages()[1].get());
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

TEST_F(SkeletonInputTest, BadAtlasTextIsRefusedWithALogLine)
{
    // A complete 16 x 16 page, so rows that start with it can fail only in the region lines they
    // append.
    const std::string head = "page.png\nsize: 16,16\nfilter: Linear,Linear\nrepeat: none\n";
    // At x 10 a width of 8 ends at 18, past 16. The rotated 8 x 4 region at y 10 would end at 14
    // unturned, but turned it is 8 high and ends at 18, so that row fails only if the turn is
    // taken into account. The NUL row gives its length of 4, as the string would otherwise stop at
    // the NUL.
    const struct {
        const char* label;
        std::string text;
        const char* reason;
    } rows[] = {
        {"region past the page", head + "r\n  xy: 10, 0\n  size: 8, 8\n", "lies past its 16 x 16 page"},
        {"rotated region past the page", head + "r\n  rotate: true\n  xy: 0, 10\n  size: 8, 4\n",
         "lies past its 16 x 16 page"},
        {"negative position", head + "r\n  xy: -1, 0\n  size: 8, 8\n", "malformed 'xy'"},
        {"number with rubbish", head + "r\n  xy: 1x, 0\n  size: 8, 8\n", "malformed 'xy'"},
        {"three numbers", head + "r\n  size: 8, 8, 8\n", "malformed region 'size'"},
        {"unknown filter", "page.png\nsize: 16,16\nfilter: Blurry,Linear\n", "unknown filter"},
        {"unknown repeat", "page.png\nsize: 16,16\nrepeat: sometimes\n", "unknown 'repeat'"},
        {"no page size", "page.png\nfilter: Linear,Linear\nr\n  xy: 0, 0\n  size: 1, 1\n", "has no size"},
        {"indented line first", "page.png\n  xy: 0, 0\n", "outside a region"},
        {"NUL byte", head + std::string("r\0x\n", 4), "NUL"},
        {"huge page", "page.png\nsize: 100000,16\n", "malformed page 'size'"},
        {"bad rotate", head + "r\n  rotate: maybe\n", "neither true nor false"},
    };
    for (const auto& row : rows) {
        logCapture->clear();
        // Held by a unique_ptr so that an atlas accepted against expectation is still freed.
        std::unique_ptr<spine::Atlas> atlas(readAtlas(row.text));
        EXPECT_EQ(atlas, nullptr) << row.label;
        ASSERT_EQ(logCapture->size(), 1u) << row.label;
        EXPECT_NE(logCapture->line(0).find(row.reason), std::string::npos) << row.label << ": " << logCapture->line(0);
    }
}

TEST_F(SkeletonInputTest, PageNamesThatLeaveTheAtlasFolderAreRefused)
{
    // Page size and region are valid here, which leaves the "../" in the name as the one cause for
    // refusal.
    const std::string text = "../outside.png\nsize: 16,16\nr\n  xy: 0, 0\n  size: 8, 8\n";
    // Called directly because readAtlas passes an empty folder and false as the last argument,
    // whereas this case needs a named folder to leave.
    std::unique_ptr<spine::Atlas> atlas(
        spine::Atlas::createFromMemory(text.data(), text.size(), "skeletons", nullptr, true));
    EXPECT_EQ(atlas, nullptr);
    // Unlike the tables above, this accepts more than one log line; only the last has to give the
    // reason.
    ASSERT_FALSE(logCapture->empty());
    EXPECT_NE(logCapture->last().find("leaves the atlas folder"), std::string::npos) << logCapture->last();
}

} // namespace
} // namespace e2d
