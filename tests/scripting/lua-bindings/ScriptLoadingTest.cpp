#include "LuaTestHost.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/runtime/Xxtea.h"
#include "support/AllocationProbe.h"
#include "support/NoWait.h"
#include "support/ScriptCipher.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "support/LogCapture.h"
}

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

const std::string kTestKey = "testkey1";
const std::string kTestSign = "TESTSIGN9";

std::string signedFile(const std::string& plain, const std::string& key = kTestKey)
{
    return signedScript(plain, key, kTestSign);
}

TEST(XxteaTest, DecryptsWhatTheReferenceEncryptorProduces)
{
    for (std::size_t length : {1u, 3u, 4u, 5u, 8u, 9u, 31u, 200u}) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            plain += static_cast<char>((i * 37 + 11) & 0xFF);
        }
        const std::string cipher = referenceEncrypt(plain, kTestKey);
        std::size_t outLength = 99;
        unsigned char* out =
            Xxtea::decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(),
                           reinterpret_cast<const unsigned char*>(kTestKey.data()), kTestKey.size(), &outLength);
        ASSERT_NE(out, nullptr) << length;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLength), plain);
        EXPECT_EQ(out[outLength], 0);
        std::free(out);
    }
}

TEST(XxteaTest, ShortKeysArePaddedWithZeroBytesAndWrongKeysFail)
{
    const std::string cipher = referenceEncrypt("hello, scripts", kTestKey);
    const std::string padded = kTestKey + std::string(8, '\0');
    std::size_t a = 0;
    std::size_t b = 0;
    unsigned char* outA = Xxtea::decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(),
                                         reinterpret_cast<const unsigned char*>(kTestKey.data()), 8, &a);
    unsigned char* outB = Xxtea::decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(),
                                         reinterpret_cast<const unsigned char*>(padded.data()), 16, &b);
    ASSERT_TRUE(outA && outB);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(outA), a), std::string(reinterpret_cast<char*>(outB), b));
    std::free(outA);
    std::free(outB);

    std::size_t length = 7;
    EXPECT_EQ(Xxtea::decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size(),
                             reinterpret_cast<const unsigned char*>("otherkey"), 8, &length),
              nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Xxtea::decrypt(reinterpret_cast<const unsigned char*>("abc"), 3,
                             reinterpret_cast<const unsigned char*>("k"), 1, &length),
              nullptr)
        << "one word can never pass the length check";
}

class ScriptLoadingTest : public LuaTestHost {
protected:
    void SetUp() override
    {
        LuaTestHost::SetUp();
        stack->setXXTEAKeyAndSign(kTestKey.data(), static_cast<int>(kTestKey.size()), kTestSign.data(),
                                  static_cast<int>(kTestSign.size()));
    }

    // Compiled chunk of this VM (the form shipped as .luac).
    std::string bytecodeOf(const std::string& source) { return eval("string.dump(loadstring([[" + source + "]]))"); }
};

struct FileChoiceCase {
    const char* requested;
    std::vector<const char*> present;
    const char* expectRan;
};

// The source form first, in every build: a "main.luac" request runs
// "main.lua" when that file exists.
TEST_F(ScriptLoadingTest, ExecuteScriptFilePrefersTheSourceForm)
{
    const FileChoiceCase cases[] = {
        {"main.luac", {"main.lua", "main.luac"}, "main.lua"},
        {"main.lua", {"main.lua", "main.luac"}, "main.lua"},
        {"main.luac", {"main.luac"}, "main.luac"},
        {"x.lua", {"x.luac"}, "x.luac"},
        {"a.luac.bak", {"a.luac"}, "a.luac"},
        {"a.luac.bak", {"a.lua", "a.luac"}, "a.lua"},
        {"only.lua", {"only.lua"}, "only.lua"},
    };
    int caseIndex = 0;
    for (const FileChoiceCase& c : cases) {
        TempTree files;
        FileUtils::getInstance()->purgeCachedEntries();
        FileUtils::getInstance()->setSearchPaths({files.root()});
        for (const char* name : c.present) {
            const std::string body = std::string("ran = '") + name + "' return 1";
            // Compiled forms are real bytecode or encrypted text, alternately.
            const bool compiled = std::string(name).size() > 5 && std::string(name).rfind(".luac") != std::string::npos;
            files.write(name, !compiled ? body : (caseIndex % 2 ? signedFile(body) : bytecodeOf(body)));
        }
        run("ran = nil");
        EXPECT_EQ(stack->executeScriptFile(c.requested), 1) << c.requested;
        EXPECT_EQ(eval("ran"), c.expectRan) << c.requested << " case " << caseIndex;
        EXPECT_EQ(stack->getLastScriptFileOutcome(), LuaStack::ScriptFileOutcome::Ran) << c.requested;
        ++caseIndex;
    }
}

// A result of 0 tells nothing of how a file ended; the outcome does.
TEST_F(ScriptLoadingTest, TheOutcomeTellsHowAScriptFileEnded)
{
    using Outcome = LuaStack::ScriptFileOutcome;
    tree.write("fine.lua", "return 0");
    tree.write("broken.lua", "x = = 1");
    tree.write("raises.lua", "error('boom')");
    tree.write("caught.lua", "pcall(error, 'boom')");
    tree.write("wrongkey.luac", signedFile("return 1", "not the key"));
    tree.write("empty.lua", "");
    const struct {
        const char* file;
        Outcome outcome;
    } cases[] = {
        {"fine.lua", Outcome::Ran},         {"broken.lua", Outcome::Unloadable},    {"raises.lua", Outcome::Raised},
        {"caught.lua", Outcome::Ran},       {"wrongkey.luac", Outcome::Unloadable}, {"nothing.lua", Outcome::Missing},
        {"empty.lua", Outcome::Unreadable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stack->executeScriptFile(c.file), 0) << c.file;
        EXPECT_EQ(stack->getLastScriptFileOutcome(), c.outcome) << c.file;
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

// Error messages name a script by its path below the resource root, not by
// an absolute path that the message would cut.
TEST_F(ScriptLoadingTest, ChunksAreNamedBelowTheResourceRoot)
{
    const std::string deep = "a-folder-deep-enough-that-an-absolute-path-would-be-cut/and-deeper/";
    TempTree root;
    root.write(deep + "src/game/start.lua", "\nerror('boom')");
    FileUtils* files = FileUtils::getInstance();
    const std::string savedRoot = files->getDefaultResourceRootPath();
    files->setDefaultResourceRootPath(root.path(deep));
    files->setSearchPaths({"src"});
    run("function __G__TRACKBACK__(m) lastError = m return m end");
    EXPECT_EQ(stack->executeScriptFile("game/start.luac"), 0);
    EXPECT_EQ(eval("lastError"), "[string \"src/game/start.lua\"]:2: boom");
    files->setDefaultResourceRootPath(savedRoot);
}

TEST_F(ScriptLoadingTest, RequireSearchesThePathPreferringCompiledModules)
{
    tree.write("a/b.luac", signedFile("return 'root a/b.luac'"));
    tree.write("a/b.lua", "return 'root a/b.lua'");
    tree.write("src/c/d.lua", "return 'src c/d.lua'");
    tree.write("a.lua", "return 'a.lua'");
    run("package.path = './?.lua;src/?.lua'");
    const char* const cases[][2] = {
        {"a.b", "root a/b.luac"},
        {"a.b.lua", "root a/b.luac"},
        {"c.d", "src c/d.lua"},
        {"a.luac.x", "a.lua"},
    };
    for (const auto& c : cases) {
        run(std::string("package.loaded['") + c[0] + "'] = nil");
        EXPECT_EQ(eval(std::string("require('") + c[0] + "')"), c[1]) << c[0];
    }
    EXPECT_NE(eval("select(2, pcall(require, 'missing.module'))").find("not found"), std::string::npos);
}

// A module that is found but does not load says so on lines of its own
// after the places looked at before it, as require lists them: the module,
// the file and the compiler's (or the decryption's) message.
TEST_F(ScriptLoadingTest, AModuleThatDoesNotLoadIsNamedWithItsErrorOnALineOfItsOwn)
{
    tree.write("game/scene.lua",
               "local M = {}\n\nfunction M.a()\nend\n\nfunction M.b()\nend\nfunction M.c(local) end\n");
    tree.write("game/locked.luac", signedFile("return 1", "not the key"));
    const struct {
        const char* module;
        const char* file;
        const char* error;
    } cases[] = {
        {"game.scene", "game/scene.lua", "[string \"game/scene.lua\"]:8: <name> or '...' expected near 'local'"},
        {"game.locked", "game/locked.luac", "cannot decrypt game/locked.luac"},
    };
    for (const auto& c : cases) {
        const std::string message = eval(std::string("select(2, pcall(require, '") + c.module + "'))");
        std::vector<std::string> lines;
        for (std::size_t at = 0;;) {
            const std::size_t next = message.find("\n\t", at);
            lines.push_back(message.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos)
                break;
            at = next + 2;
        }
        const std::vector<std::string> expected = {
            std::string("module '") + c.module + "' not found:",
            std::string("no field package.preload['") + c.module + "']",
            std::string("error loading module '") + c.module + "' from file '" + tree.path(c.file) + "':",
            c.error,
        };
        EXPECT_EQ(lines, expected) << message;
    }
}

TEST_F(ScriptLoadingTest, EncryptedAndPlainFilesMix)
{
    tree.write("plain.lua", "plainRan = true");
    tree.write("secret.luac", signedFile("secretRan = true return 7"));
    tree.write("tiny.lua", "x=1"); // shorter than the sign: loaded unchanged
    EXPECT_EQ(stack->executeScriptFile("secret.luac"), 7);
    stack->executeScriptFile("plain.lua");
    stack->executeScriptFile("tiny.lua");
    EXPECT_EQ(eval("plainRan and secretRan and x == 1"), "true");
}

TEST_F(ScriptLoadingTest, AWrongKeyOrABareSignIsALoadErrorNotAnEmptyScript)
{
    tree.write("wrongkey.luac", signedFile("wrongRan = true return 1", "not the key"));
    tree.write("bare.luac", kTestSign);
    tree.write("mod/wrong.luac", signedFile("return 1", "not the key"));
    EXPECT_EQ(stack->executeScriptFile("wrongkey.luac"), 0);
    EXPECT_EQ(stack->executeScriptFile("bare.luac"), 0);
    EXPECT_EQ(eval("wrongRan"), "nil");
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(eval("pcall(require, 'mod.wrong')"), "false");
    EXPECT_EQ(luaL_loadstring(L, "return 1"), 0) << "the state is still usable";
    lua_pop(L, 1);
}

TEST_F(ScriptLoadingTest, WithoutAKeyAnEncryptedFileDoesNotCompile)
{
    stack->setXXTEAKeyAndSign(nullptr, 0, nullptr, 0);
    tree.write("secret.luac", signedFile("secretRan = true return 7"));
    EXPECT_EQ(stack->executeScriptFile("secret.luac"), 0);
    EXPECT_EQ(eval("secretRan"), "nil");
}

TEST_F(ScriptLoadingTest, MissingAndEmptyFilesReturnZero)
{
    tree.write("empty.lua", "");
    EXPECT_EQ(stack->executeScriptFile("nothing.lua"), 0);
    EXPECT_EQ(stack->executeScriptFile("empty.lua"), 0);
    EXPECT_EQ(stack->executeScriptFile(nullptr), 0);
}

// A script file that is there but is no regular file, or is larger than
// the compiler takes, is refused at once (a FIFO is never waited on, a huge
// file never read) with one line naming it and why.
TEST_F(ScriptLoadingTest, AScriptThatIsNoFileOrTooLargeIsRefusedAtOnce)
{
    E2D_SKIP_WITHOUT_ALLOCATION_PROBE();
    using Outcome = LuaStack::ScriptFileOutcome;
    ASSERT_EQ(::mkfifo(tree.path("fifo.lua").c_str(), 0600), 0);
    tree.makeDir("folder.lua");
    ASSERT_EQ(::symlink("gone.lua", tree.path("dangling.lua").c_str()), 0);
    tree.write("huge.lua", "");
    // Sparse, one byte past what the compiler takes: no disk is used.
    ASSERT_EQ(::truncate(tree.path("huge.lua").c_str(), off_t{INT_MAX} + 1), 0);
    tree.write("fine.lua", "return 5");
    const struct {
        const char* file;
        Outcome outcome;
        std::string line;
    } cases[] = {
        {"fifo.luac", Outcome::Unreadable,
         "LuaStack: cannot run \"" + tree.path("fifo.lua") + "\": not a regular file (a FIFO)"},
        {"folder.lua", Outcome::Unreadable,
         "LuaStack: cannot run \"" + tree.path("folder.lua") + "\": not a regular file (a folder)"},
        // Named as the link it is, not as a missing "dangling.luac".
        {"dangling.luac", Outcome::Unreadable,
         "LuaStack: cannot run \"" + tree.path("dangling.lua") +
             "\": a broken link (to 'gone.lua', which does not exist)"},
        {"huge.lua", Outcome::Unreadable,
         "LuaStack: cannot run \"" + tree.path("huge.lua") + "\": larger than 2 GiB (2147483648 bytes)"},
        {"fine.lua", Outcome::Ran, ""},
    };
    LogCapture logCapture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        logCapture.clear();
        e2dtest::AllocationProbe probe;
        ASSERT_TRUE(returnsWithoutWaiting([&] { stack->executeScriptFile(c.file); }, {tree.path("fifo.lua")}));
        EXPECT_LT(probe.largest(), std::size_t{64} << 20);
        EXPECT_EQ(stack->getLastScriptFileOutcome(), c.outcome);
        EXPECT_EQ(logCapture.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
    // require says the same of a module.
    run("package.path = './?.lua'");
    for (const char* module : {"fifo", "huge"}) {
        logCapture.clear();
        std::string message;
        ASSERT_TRUE(
            returnsWithoutWaiting([&] { message = eval(std::string("select(2, pcall(require, '") + module + "'))"); },
                                  {tree.path("fifo.lua")}));
        EXPECT_NE(message.find(std::string("cannot read '") + module + ".lua': "), std::string::npos) << message;
        EXPECT_TRUE(logCapture.empty());
    }
    // A module that is a link to nothing is passed over as a missing one is,
    // and named as the link it is among the places looked at.
    const std::string message = eval("select(2, pcall(require, 'dangling'))");
    EXPECT_NE(message.find("module 'dangling' not found:"), std::string::npos) << message;
    EXPECT_NE(message.find("\n\tno file '" + tree.path("dangling.luac") + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("\n\tfile '" + tree.path("dangling.lua") +
                           "': a broken link (to 'gone.lua', which does not exist)"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("no file '" + tree.path("dangling.lua") + "'"), std::string::npos) << message;
    logCapture.stop();
    EXPECT_EQ(lua_gettop(L), 0);
}

// Moves the process into a folder for one test, and back.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        char here[4096];
        _previous = ::getcwd(here, sizeof here) ? here : "/";
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    ~WorkingFolder() { EXPECT_EQ(::chdir(_previous.c_str()), 0); }

private:
    std::string _previous;
};

// require reaches the game's files through the search paths and
// package.preload, nothing else: not the folder the client was started
// from, not the system's Lua folders, and never a native library.
TEST_F(ScriptLoadingTest, RequireReachesOnlyTheGamesFiles)
{
    TempTree elsewhere;
    elsewhere.write("util.lua", "planted = 'lua' return 'planted'");
    elsewhere.write("util.so", "not a library, but named as one");
    elsewhere.write("lib/util.so", "not a library, but named as one");
    WorkingFolder started(elsewhere.root());
    // Pointed outside the game, as a script might.
    run("package.path = '" + elsewhere.root() + "?.lua;../?.lua;./?.lua' package.cpath = './?.so;" + elsewhere.root() +
        "lib/?.so'");
    const std::string message = eval("select(2, pcall(require, 'util'))");
    EXPECT_EQ(eval("planted"), "nil");
    EXPECT_EQ(message.find("util.so"), std::string::npos) << message;
    EXPECT_NE(message.find("module 'util' not found:"), std::string::npos) << message;
    // It names where it looked in the game, and the entries it left alone.
    for (const std::string& place : {tree.path("util.luac"), tree.path("util.lua")})
        EXPECT_NE(message.find("\n\tno file '" + place + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("package.path entry '" + elsewhere.root() + "?.lua' not searched"), std::string::npos)
        << message;
    EXPECT_NE(message.find("package.path entry '../?.lua' not searched"), std::string::npos) << message;
    EXPECT_EQ(eval("#package.loaders"), "2");

    // The game's own module, and one a script put in package.preload.
    tree.write("game/util.lua", "return 'the game'");
    EXPECT_EQ(eval("require('game.util')"), "the game");
    run("package.preload['made.here'] = function() return 'preloaded' end");
    EXPECT_EQ(eval("require('made.here')"), "preloaded");
    // A name that would climb out of the game is not looked for at all.
    EXPECT_NE(eval("select(2, pcall(require, '.etc.passwd'))").find("leads outside the game's files"),
              std::string::npos);
}

// Native code is not loaded by name: package.loadlib answers as Lua does
// where dynamic libraries are absent, with a line in the log. The modules
// built into the virtual machine are still there.
TEST_F(ScriptLoadingTest, NativeLibrariesAreNotLoadedByScripts)
{
    LogCapture logCapture;
    EXPECT_EQ(eval("select(3, package.loadlib('libm.so.6', 'cos'))"), "absent");
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("package.loadlib refused 'libm.so.6'"), std::string::npos) << lines[0];
    EXPECT_EQ(eval("package.cpath"), "");
    EXPECT_EQ(eval("type(require('bit')) .. type(require('jit')) .. type(require('string'))"), "tabletabletable");
}

TEST(ScriptCipherSettingTest, TheBuildCarriesAKeyAndASign)
{
    EXPECT_FALSE(LuaStack::builtinCipherKey().empty());
    EXPECT_LE(LuaStack::builtinCipherKey().size(), 16u);
    EXPECT_FALSE(LuaStack::builtinCipherSign().empty());
}

} // namespace

} // namespace e2d::test
