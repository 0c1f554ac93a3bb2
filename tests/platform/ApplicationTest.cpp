#include "FakePlatformDirector.h"

#include "platform/Application.h"
#include "platform/FrameDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
        FrameDriver::destroyInstance();
        TestApp app(launch);
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 1);
        EXPECT_EQ(FrameDriver::getInstance()->isRunning(), launch);
        app.setAnimationInterval(0.05f, ApplicationProtocol::SetIntervalReason::BY_ENGINE);
        EXPECT_EQ(FrameDriver::getInstance()->getInterval(), 3);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    FrameDriver::destroyInstance();
}

TEST(ApplicationTest, LanguageFromTheLocaleEnvironment)
{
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

    // The opener is a setting; `true` stands in for xdg-open here.
    setenv("E2D_URL_OPENER", "true", 1);
    TestApp app(false);
    EXPECT_TRUE(app.openURL("https://example.org/;rm%20-rf%20$HOME"));
    EXPECT_FALSE(app.openURL("ftp://example.org"));
    setenv("E2D_URL_OPENER", "/nonexistent/opener", 1);
    EXPECT_FALSE(app.openURL("https://example.org"));
    unsetenv("E2D_URL_OPENER");
}

} // namespace
} // namespace e2d
