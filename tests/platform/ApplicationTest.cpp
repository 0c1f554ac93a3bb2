/*
 * Checks an Application subclass from launch to opened URL: when run() starts the frame driver,
 * how LC_ALL and LANG become a language, and which URLs are handed to the opener program. TestApp
 * stands in for a game and is told at construction whether its launch succeeds. The tests work on
 * process-wide state, namely the FrameDriver and Application instances and the environment, so
 * they reset or put back what they change. An opened URL goes to a separate process, so the
 * outcome is read from a file which that process writes.
 */
#include "FakePlatformDirector.h"

#include "platform/Application.h"
#include "platform/FrameDriver.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace e2d {
namespace {

class TestApp : public Application {
public:
    explicit TestApp(bool launchResult) : _launch(launchResult) {}
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        return _launch;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int launches = 0;

private:
    bool _launch;
};

TEST(ApplicationTest, RunStartsTheFrameDriverOnlyAfterASuccessfulLaunch)
{
    for (bool launch : {false, true}) {
        // The driver is not owned by the app, so each round starts with a fresh one; otherwise an
        // earlier run could decide isRunning().
        FrameDriver::destroyInstance();
        TestApp app(launch);
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 1);
        EXPECT_EQ(FrameDriver::getInstance()->isRunning(), launch);
        // Holds whether or not the driver runs: 0.05 s comes out as 3, its length in sixtieths of
        // a second (0.05 * 60).
        app.setAnimationInterval(0.05f, ApplicationProtocol::SetIntervalReason::BY_ENGINE);
        EXPECT_EQ(FrameDriver::getInstance()->getInterval(), 3);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    FrameDriver::destroyInstance();
}

TEST(ApplicationTest, LanguageFromTheLocaleEnvironment)
{
    // Code and language can differ: sv_SE keeps its code "sv" while the language falls back to
    // ENGLISH. "C", "C.UTF-8" and an empty locale give "en".
    struct {
        const char* locale;
        const char* code;
        LanguageType language;
    } cases[] = {
        {"zh_CN.UTF-8", "zh", LanguageType::CHINESE}, {"sv_SE", "sv", LanguageType::ENGLISH},
        {"de_DE@euro", "de", LanguageType::GERMAN},   {"C", "en", LanguageType::ENGLISH},
        {"C.UTF-8", "en", LanguageType::ENGLISH},     {"", "en", LanguageType::ENGLISH},
        {"nb_NO", "nb", LanguageType::NORWEGIAN},     {"bg", "bg", LanguageType::BULGARIAN},
    };
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedLang = std::getenv("LANG");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned; after
    // that the pointers serve only to tell unset from empty.
    std::string keepAll = savedAll ? savedAll : "", keepLang = savedLang ? savedLang : "";
    TestApp app(false);
    for (const auto& c : cases) {
        unsetenv("LC_ALL");
        setenv("LANG", c.locale, 1);
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << c.locale;
        EXPECT_EQ(app.getCurrentLanguage(), c.language) << c.locale;
    }
    // LC_ALL wins over LANG.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
    if (savedAll)
        setenv("LC_ALL", keepAll.c_str(), 1);
    else
        unsetenv("LC_ALL");
    if (savedLang)
        setenv("LANG", keepLang.c_str(), 1);
    else
        unsetenv("LANG");
    EXPECT_EQ(app.getTargetPlatform(), Platform::LINUX);
    EXPECT_FALSE(app.getVersion().empty());
}

TEST(ApplicationTest, OpenURLTakesOnlyHttpAndRunsNoShell)
{
    struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.org/a?b=c", true}, {"HTTP://example.org", true}, {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"https://", false},          {"https://a b", false},
        {"https://a\n--help", false},        {"-https://x", false},        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::isOpenableURL(c.url), c.openable) << c.url;
    EXPECT_FALSE(Application::isOpenableURL("https://" + std::string(9000, 'a')));

    // The opener is a setting; a script that records its arguments stands in
    // for xdg-open here. Were the URL handed to a shell, the commands after
    // ';', in $( ) and in backquotes would leave files beside the record.
    test::TempTree tree;
    const std::string record = tree.path("argv.txt");
    const std::string injected = tree.path("injected");
    // The script writes to a .part file and then renames it, so the wait below cannot find a
    // half-written record. The record's first line is the number of arguments.
    tree.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record + ".part\"\nmv \"" + record +
                                ".part\" \"" + record + "\"\n");
    ASSERT_EQ(::chmod(tree.path("opener.sh").c_str(), 0700), 0);
    setenv("E2D_URL_OPENER", tree.path("opener.sh").c_str(), 1);
    TestApp app(false);
    // A shell expands ${IFS} to white space, so the URL can hold whole commands without the space
    // that isOpenableURL refuses. Each numbered part would create a file of its own.
    const std::string url = "https://example.org/a;touch${IFS}" + injected + "1;$(touch${IFS}" + injected +
                            "2)`touch${IFS}" + injected + "3`|touch${IFS}" + injected + "4&&touch${IFS}" + injected +
                            "5";
    ASSERT_TRUE(Application::isOpenableURL(url));
    EXPECT_TRUE(app.openURL(url));
    // The opener runs on its own; its record appears whole when it is done.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!test::TempTree::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(test::TempTree::read(record), "1\n" + url + "\n") << "one argument, the URL byte for byte";
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(test::TempTree::exists(injected + std::to_string(i))) << "a shell ran part " << i;
    EXPECT_FALSE(app.openURL("ftp://example.org"));
    // A program that cannot be started shows up in the return value, although openURL does not
    // wait for a started opener to finish.
    setenv("E2D_URL_OPENER", "/nonexistent/opener", 1);
    EXPECT_FALSE(app.openURL("https://example.org"));
    unsetenv("E2D_URL_OPENER");
}

} // namespace
} // namespace e2d
