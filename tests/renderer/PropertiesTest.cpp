/*
 * Tests the parser for brace-structured property text and the tree of namespaces it builds. Most
 * cases turn a string into a root object through one helper; a second helper writes a tree back as
 * one line, so that structure, order and inheritance can be compared at once. Later cases query
 * nodes directly for lookups, variables and typed values, then check which input is refused with a
 * null root. The last two go through real files in a temporary folder, where a path may select one
 * namespace and unsuitable files must be turned down before they are read.
 */
#include "renderer/Properties.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "support/AllocationProbe.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace e2d;

namespace {

// The caller owns the root, and a null pointer means the text was refused. The size is passed
// beside the pointer, so a NUL byte inside the string reaches the parser instead of ending the
// text.
std::unique_ptr<Properties> parseText(const std::string& text)
{
    return std::unique_ptr<Properties>(Properties::createFromText(text.data(), text.size(), "test"));
}

// "word id : parent { name=value ... nested... }" of the whole tree, in order.
std::string dumpTree(Properties* p)
{
    // The root has neither name nor id and so prints as "[]{...}"; "base b1 : a" prints as
    // "base[b1:a]{}".
    std::string out = std::string(p->getNamespace()) + "[" + p->getId();
    if (!p->getParentId().empty())
        out += ":" + p->getParentId();
    out += "]{";
    // Iteration state lives in the node, so an earlier walk that stopped midway would otherwise
    // hide the first properties.
    p->rewind();
    while (const char* name = p->getNextProperty())
        out += std::string(name) + "=" + p->getString() + ";";
    // Nested namespaces print after all properties, wherever they stood in the text. The null that
    // ends this loop also resets the namespace iterator, so the same tree can be dumped again.
    while (Properties* nested = p->getNextNamespace())
        out += dumpTree(nested);
    return out + "}";
}

TEST(Properties, ParseTable)
{
    struct Case {
        const char* what;
        const char* text;
        const char* tree;
    } cases[] = {
        {"namespaces, ids and nesting", "material m\n{\n  technique t1 {\n    pass {\n      a = 1\n    }\n  }\n}\n",
         "[]{material[m]{technique[t1]{pass[]{a=1;}}}}"},
        {"parent id after ':'", "base b1 : a {\n}\n", "[]{base[b1:a]{}}"},
        {"brace on its own line", "m\n{\n k = v\n}\n", "[]{m[]{k=v;}}"},
        {"values keep blanks and '='", "m {\n k = a b = c  \n}\n", "[]{m[]{k=a b = c;}}"},
        {"quoted values stay text", "m {\n s = \"hello world\"\n}\n", "[]{m[]{s=\"hello world\";}}"},
        {"word-only line is a property", "m {\n flag on\n solo\n}\n", "[]{m[]{flag=on;solo=;}}"},
        {"comments", "// one\nm {\n/* a\n b = 2\n*/\n c = 3\n/* x */\n d = 4\n e = 5 */\n f = 6\n}\n",
         "[]{m[]{c=3;f=6;}}"},
        {"empty braces on one line", "m {\n e {}\n k = v\n}\n", "[]{m[]{k=v;e[}]{}}}"}, // the id runs past the '{'
        {"braces with text after do not close", "m {\n e {} x\n k = v\n}\n}\n", "[]{m[]{e[} x]{k=v;}}}"},
        {"nothing after '=' ends the namespace", "m {\n a = 1\n b =\n c = 3\n}\n", "[]{c=3;m[]{a=1;}}"},
        {"blank after '=' gives an empty value", "m {\n a = \n}\n", "[]{m[]{a=;}}"},
        {"'}' at the top level ends the file", "a {\n}\n}\nb {\n}\n", "[]{a[]{}}"},
        {"duplicate names kept in order", "m {\n x = 1\n x = 2\n}\n", "[]{m[]{x=1;x=2;}}"},
        {"empty input", "", "[]{}"},
    };
    for (const auto& c : cases) {
        auto root = parseText(c.text);
        // A null root would crash the dump below, so this stops the whole table, while a wrong
        // tree only fails its own row.
        ASSERT_TRUE(root) << c.what;
        EXPECT_EQ(dumpTree(root.get()), c.tree) << c.what;
    }
    // Getters see the first of two properties of one name.
    EXPECT_STREQ(parseText("m {\n x = 1\n x = 2\n}\n")->getNamespace("m", true)->getString("x"), "1");
}

// Lookup goes by id unless the second argument asks for names, and descends into nested namespaces
// unless the third is false. "three" sits inside b, so the search limited to direct children
// misses it.
TEST(Properties, IdsParentsAndNamespaceLookup)
{
    auto root = parseText("a one : base {\n}\nb two {\n c three {\n }\n}\n");
    ASSERT_TRUE(root);
    Properties* a = root->getNamespace("one");
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->getNamespace(), "a");
    EXPECT_EQ(a->getParentId(), "base"); // no "base" namespace: nothing inherited
    EXPECT_TRUE(root->getNamespace("three"));
    EXPECT_FALSE(root->getNamespace("three", false, false));
    EXPECT_EQ(root->getNamespace("c", true, true), root->getNamespace("three"));
}

TEST(Properties, IteratorsWrapAround)
{
    auto root = parseText("m {\n a = 1\n b = 2\n}\n");
    Properties* m = root->getNextNamespace();
    ASSERT_TRUE(m);
    // The null at the end doubles as a rewind: the next call starts over with m.
    EXPECT_EQ(root->getNextNamespace(), nullptr);
    EXPECT_EQ(root->getNextNamespace(), m);
    EXPECT_STREQ(m->getNextProperty(), "a");
    EXPECT_STREQ(m->getString(), "1");
    // A null name addresses the property the iterator stands on. Past the end there is none, so
    // the same call fails below.
    EXPECT_TRUE(m->setString(nullptr, "9"));
    EXPECT_STREQ(m->getNextProperty(), "b");
    EXPECT_EQ(m->getNextProperty(), nullptr);
    EXPECT_FALSE(m->setString(nullptr, "x"));
    EXPECT_STREQ(m->getNextProperty(), "a");
    EXPECT_STREQ(m->getString("a"), "9");
}

// A "${v} = 5" line defines a variable on its namespace rather than a property. A reference is
// looked up from the reading namespace outwards, and an unresolved one yields the caller's
// default.
TEST(Properties, VariablesResolveUpTheChain)
{
    auto root = parseText("m {\n ${v} = 5\n n {\n  x = ${v}\n  y = ${missing}\n }\n}\n");
    ASSERT_TRUE(root);
    Properties* n = root->getNamespace("n", true);
    ASSERT_TRUE(n);
    EXPECT_STREQ(n->getString("x"), "5");
    EXPECT_STREQ(n->getString("y", "dflt"), "dflt");
    EXPECT_STREQ(n->getString("${v}"), "5");
    EXPECT_FALSE(n->exists("${v}"));
    // The variable lives on m: setting it from n writes there.
    n->setVariable("v", "7");
    EXPECT_STREQ(root->getNamespace("m", true)->getVariable("v"), "7");
    // No enclosing namespace knows w, so it is created on n itself and stays invisible to m.
    n->setVariable("w", "8");
    EXPECT_STREQ(n->getVariable("w"), "8");
    EXPECT_EQ(root->getNamespace("m", true)->getVariable("w"), nullptr);
}

TEST(Properties, InheritanceOverridesAndCycles)
{
    auto root = parseText("s a {\n x = 1\n y = 2\n k kid {\n  z = 1\n }\n}\n"
                          "s b : a {\n y = 3\n k kid {\n  z = 2\n }\n}\n"
                          "s c : d {\n q = 1\n}\n"
                          "s d : c {\n r = 1\n}\n");
    ASSERT_TRUE(root);
    // b takes x from a and keeps its own y. The two kid namespaces share an id, so they merge into
    // one, with b's z = 2 winning over 1.
    EXPECT_EQ(dumpTree(root->getNamespace("b")), "s[b:a]{x=1;y=3;k[kid]{z=2;}}");
    // A cycle is logged and skipped; each side keeps at least its own values.
    EXPECT_STREQ(root->getNamespace("c")->getString("q"), "1");
    EXPECT_STREQ(root->getNamespace("d")->getString("r"), "1");
}

// The type is inferred from the text: one number, or 2, 3, 4 or 16 comma-separated ones. Five
// numbers, or one with two dots such as 1.2.3, remain a string.
TEST(Properties, TypedGetters)
{
    auto root = parseText("m {\n i = 42\n f = -1.5\n v2 = 1,2\n v3 = 1,2,3\n v4 = 1,2,3,4\n v5 = 1,2,3,4,5\n"
                          " w = 1.2.3\n t = true\n T = TRUE\n c = #ff8000\n c4 = #ff800040\n bad = ff8000\n"
                          " short = #ff80\n m = 1,0,0,0,0,2,0,0,0,0,3,0,0,0,0,1\n aa = 0,0,1,90\n}\n");
    Properties* m = root->getNamespace("m", true);
    ASSERT_TRUE(m);
    struct TypeCase {
        const char* name;
        Properties::Type type;
    } types[] = {{"i", Properties::NUMBER},   {"f", Properties::NUMBER},   {"v2", Properties::VECTOR2},
                 {"v3", Properties::VECTOR3}, {"v4", Properties::VECTOR4}, {"v5", Properties::STRING},
                 {"w", Properties::STRING},   {"t", Properties::STRING},   {"m", Properties::MATRIX},
                 {"none", Properties::NONE}};
    for (const auto& t : types)
        EXPECT_EQ(m->getType(t.name), t.type) << t.name;

    EXPECT_EQ(m->getInt("i"), 42);
    EXPECT_EQ(m->getLong("i"), 42);
    EXPECT_FLOAT_EQ(m->getFloat("f"), -1.5f);
    EXPECT_EQ(m->getInt("t"), 0);
    EXPECT_TRUE(m->getBool("t"));
    // The default serves only absent properties. "TRUE" is present but does not match the
    // lower-case "true", so the answer is false despite the default.
    EXPECT_FALSE(m->getBool("T", true));
    EXPECT_TRUE(m->getBool("absent", true));

    Vec2 v2;
    EXPECT_TRUE(m->getVec2("v2", &v2));
    EXPECT_EQ(v2, Vec2(1, 2));
    Vec4 v4;
    EXPECT_TRUE(m->getVec4("v4", &v4));
    EXPECT_FLOAT_EQ(v4.w, 4);
    // Starts at a non-zero value to show that a failed getter overwrites its output with zero
    // instead of leaving it alone.
    Vec3 v3(9, 9, 9);
    EXPECT_FALSE(m->getVec3("t", &v3));
    EXPECT_EQ(v3, Vec3::ZERO);

    Vec3 c;
    EXPECT_TRUE(m->getColor("c", &c));
    EXPECT_NEAR(c.x, 1, 1e-5);
    // Hex 80 is 128, and 128 / 255 is 0.50196.
    EXPECT_NEAR(c.y, 0.50196, 1e-5);
    EXPECT_NEAR(c.z, 0, 1e-5);
    Vec4 c4;
    EXPECT_TRUE(m->getColor("c4", &c4));
    EXPECT_NEAR(c4.w, 64 / 255.0f, 1e-5);
    EXPECT_FALSE(m->getColor("bad", &c));
    // c still held the orange read above, so zero here proves that the failed read cleared it.
    EXPECT_EQ(c, Vec3::ZERO);
    EXPECT_FALSE(m->getColor("short", &c));

    Mat4 mat;
    EXPECT_TRUE(m->getMat4("m", &mat));
    EXPECT_FLOAT_EQ(mat.m[5], 2);
    EXPECT_FLOAT_EQ(mat.m[10], 3);
    // Four numbers are no matrix; the output falls back to identity, not zero.
    EXPECT_FALSE(m->getMat4("v4", &mat));
    EXPECT_EQ(mat, Mat4::IDENTITY);

    Quaternion q;
    EXPECT_TRUE(m->getQuaternionFromAxisAngle("aa", &q));
    // Axis z with 90 degrees: z is the sine and w the cosine of the half angle, 45 degrees, both
    // 0.7071.
    EXPECT_NEAR(q.z, 0.70710677f, 1e-5);
    EXPECT_NEAR(q.w, 0.70710677f, 1e-5);
}

TEST(Properties, OutsideInputLimitsAreRefused)
{
    std::string deep;
    for (int i = 0; i < Properties::kMaxDepth + 1; ++i)
        deep += "n {\n";
    EXPECT_FALSE(parseText(deep));

    std::string many;
    // The "<=" writes kMaxEntries + 1 properties, one more than allowed.
    for (size_t i = 0; i <= Properties::kMaxEntries; ++i)
        many += "a = 1\n";
    EXPECT_FALSE(parseText(many));

    // Inheritance copies count too: thirty heirs of a large base.
    std::string heirs = "s base {\n";
    // The text holds only 1,000 properties, but thirty heirs would copy 30,000 more. Counting just
    // the parsed lines would miss this growth.
    for (int i = 0; i < 1000; ++i)
        heirs += " p" + std::to_string(i) + " = 1\n";
    heirs += "}\n";
    for (int i = 0; i < 30; ++i)
        heirs += "s h" + std::to_string(i) + " : base {\n}\n";
    EXPECT_FALSE(parseText(heirs));

    // Each heir is written before its parent, so resolving the first walks
    // the whole chain.
    std::string chain;
    // Counts down, so each namespace names a parent that comes later in the text; the chain is one
    // link longer than the limit.
    for (int i = Properties::kMaxInheritanceChain + 1; i >= 1; --i)
        chain += "s c" + std::to_string(i) + " : c" + std::to_string(i - 1) + " {\n}\n";
    chain += "s c0 {\n x = 1\n}\n";
    EXPECT_FALSE(parseText(chain));

    // Names and values are C strings to their readers: a NUL byte would
    // list a property that cannot be found by its name.
    EXPECT_FALSE(parseText(std::string("m {\n c") + '\0' + "d = 1\n}\n"));

    // A line longer than the line limit continues as the next line.
    auto longLine = parseText("m {\n k = " + std::string(3000, 'x') + "\n}\n");
    ASSERT_TRUE(longLine);
}

TEST(Properties, CreateNonRefCountedWithNamespacePaths)
{
    test::TempTree tree;
    tree.write("m.material", "material one {\n ${v} = 5\n technique t {\n  pass p {\n   a = ${v}\n  }\n }\n}\n"
                             "material {\n k = 1\n}\n");
    const std::string file = tree.path("m.material");

    std::unique_ptr<Properties> whole(Properties::createNonRefCounted(file));
    ASSERT_TRUE(whole);
    EXPECT_STREQ(whole->getNamespace(), "");

    std::unique_ptr<Properties> one(Properties::createNonRefCounted(file + "#one"));
    ASSERT_TRUE(one);
    EXPECT_STREQ(one->getId(), "one");
    // The clone carries no variables: the reference no longer resolves.
    Properties* pass = one->getNamespace("p");
    ASSERT_TRUE(pass);
    EXPECT_STREQ(pass->getString("a", "gone"), "gone");

    // An empty id after '#' selects the namespace written without one, here the second material.
    std::unique_ptr<Properties> noId(Properties::createNonRefCounted(file + "#"));
    ASSERT_TRUE(noId);
    EXPECT_STREQ(noId->getString("k"), "1");

    // Each '/' step goes one level down by id, so the result is the technique whose id is t.
    std::unique_ptr<Properties> deeper(Properties::createNonRefCounted(file + "#one/t"));
    ASSERT_TRUE(deeper);
    EXPECT_STREQ(deeper->getNamespace(), "technique");

    EXPECT_EQ(Properties::createNonRefCounted(file + "#absent"), nullptr);
    EXPECT_EQ(Properties::createNonRefCounted(""), nullptr);
    // A missing file gives an empty object, unlike an unknown namespace or an empty path, which
    // give null. Callers cannot take non-null as proof that the file exists.
    std::unique_ptr<Properties> missing(Properties::createNonRefCounted(tree.path("missing.material")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getNextNamespace(), nullptr);
}

// A file past the bound is refused by its size before it is read, and one
// that is no regular file at once; a missing one reads as empty.
TEST(Properties, FilesThatCannotBeTakenAreRefusedUnread)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    test::TempTree tree;
    tree.write("huge.material", "");
    // Sparse: no disk is used.
    ASSERT_EQ(::truncate(tree.path("huge.material").c_str(), static_cast<off_t>(Properties::kMaxFileBytes + 1)), 0);
    tree.makeDir("folder.material");
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"huge.material", "larger than 1 MiB (1048577 bytes)"},
        {"folder.material", "not a regular file (a folder)"},
    };
    for (const auto& c : cases) {
        test::LogCapture logCapture;
        e2dtest::AllocationProbe probe;
        EXPECT_EQ(Properties::createNonRefCounted(tree.path(c.file)), nullptr) << c.file;
        // Reading the file whole would need a buffer of at least the limit, so a smaller largest
        // allocation shows that the refusal came first.
        EXPECT_LT(probe.largest(), Properties::kMaxFileBytes) << c.file;
        logCapture.stop();
        const std::vector<std::string> lines = logCapture.lines();
        // Compares the complete log, so a second message fails the case just as a missing one
        // does.
        EXPECT_EQ(lines, std::vector<std::string>{"Properties: \"" + tree.path(c.file) + "\" refused: " + c.why});
    }
}

} // namespace
