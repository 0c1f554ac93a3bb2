/*
 * Linux side of the application object: start-up, language detection and opening web links. run
 * launches the game and hands control to FrameDriver, which also receives the frame interval. The
 * language comes from the environment, cut to a two-letter code and then looked up in a table.
 * Links pass isOpenableURL before an external program is started for them.
 */
#include "platform/Application.h"

#include "base/Log.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "platform/FrameDriver.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace e2d {

namespace {

// Points to the most recently constructed Application; not owned.
Application* s_sharedApplication = nullptr;

// URLs come from scripts and servers; keep them to a sane size.
constexpr std::size_t kMaxURLLength = 8192;

bool appStartsWithNoCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

ApplicationProtocol::~ApplicationProtocol()
{
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    // An older object being destroyed must not clear the registration of a newer one.
    if (s_sharedApplication == this)
        s_sharedApplication = nullptr;
}

Application* Application::getInstance()
{
    return s_sharedApplication;
}

int Application::run()
{
    // The loop is skipped when launching fails, yet the result is 0 either way.
    if (applicationDidFinishLaunching())
        FrameDriver::getInstance()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    FrameDriver::getInstance()->setAnimationInterval(static_cast<double>(interval));
}

void Application::setAnimationInterval(float interval, SetIntervalReason)
{
    setAnimationInterval(interval);
}

std::string Application::languageCodeFromLocale(const std::string& locale)
{
    std::string code;
    for (char c : locale) {
        // Stops at the first separator or after two letters: "de_DE.UTF-8" gives "de".
        if (c == '_' || c == '-' || c == '.' || c == '@' || code.size() == 2)
            break;
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // These locales name no language. Without the checks "POSIX" would give "po" and "C.UTF-8"
    // would give "c".
    if (code.empty() || locale == "C" || locale == "POSIX" || appStartsWithNoCase(locale, "c."))
        return "en";
    return code;
}

LanguageType Application::languageFromCode(const std::string& code)
{
    static const struct {
        const char* code;
        LanguageType language;
    } kLanguages[] = {
        {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},   {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
        {"tr", LanguageType::TURKISH},   {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
        {"bg", LanguageType::BULGARIAN},
    };
    for (const auto& entry : kLanguages)
        if (code == entry.code)
            return entry.language;
    // Codes outside the table, such as "sv", count as English.
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode()
{
    const char* locale = std::getenv("LC_ALL");
    // A variable that is set but empty counts as unset. With neither variable the empty locale
    // becomes "en".
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    std::string code = languageCodeFromLocale(locale ? locale : "");
    // The result lives in a member buffer, so the returned pointer is good only while this object
    // exists, and the next call overwrites it.
    _languageCode[0] = code.size() > 0 ? code[0] : '\0';
    _languageCode[1] = code.size() > 1 ? code[1] : '\0';
    _languageCode[2] = '\0';
    return _languageCode;
}

LanguageType Application::getCurrentLanguage()
{
    return languageFromCode(getCurrentLanguageCode());
}

Platform Application::getTargetPlatform()
{
    return Platform::LINUX;
}

std::string Application::getVersion()
{
    return E2D_APP_VERSION;
}

bool Application::isOpenableURL(const std::string& url)
{
    if (url.size() > kMaxURLLength)
        return false;
    std::size_t schemeEnd;
    if (appStartsWithNoCase(url, "http://"))
        schemeEnd = 7;
    else if (appStartsWithNoCase(url, "https://"))
        schemeEnd = 8;
    else
        return false;
    if (url.size() == schemeEnd)
        return false;
    // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would fall under the
    // 0x20 limit and be refused.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

bool Application::openURL(const std::string& url)
{
    if (!isOpenableURL(url)) {
        log("Application: not opening URL '%.64s': only http(s) URLs without spaces or control characters",
            url.c_str());
        return false;
    }
    // The opener is a setting so headless machines and tests can swap it.
    const char* opener = std::getenv("E2D_URL_OPENER");
    std::string program = (opener && *opener) ? opener : "xdg-open";
    // The URL is an argument of its own and no shell is involved, so characters such as & or ; are
    // not interpreted. The pointers borrow from program and url, which outlive the spawn call.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program and returns the error number directly instead of setting
    // errno. Zero means the opener was started, not that a page was shown.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log("Application: cannot start %s to open a URL (error %d)", program.c_str(), rc);
        return false;
    }
    // Reap the opener when it exits so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void Application::applicationScreenSizeChanged(int, int) {}

} // namespace e2d
