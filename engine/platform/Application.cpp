/*
 * Keeps track of the process's application object, launches it, and answers portable questions
 * about language, version and URLs. run() calls the delegate's launch step and hands control to
 * FrameDriver, which also receives the frame interval. The language goes from locale text to a
 * two-letter code and then to an enum value, with English as the fallback at both steps.
 */
#include "platform/Application.h"

#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "platform/FrameDriver.h"

#include <cctype>

namespace e2d {

namespace {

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
    // Runs after the derived destructors, so Application::getInstance() no longer returns this
    // object during the teardown.
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application()
{
    s_sharedApplication = this;
}

Application::~Application()
{
    // If a later object has taken the slot, destroying this one must not clear it.
    if (s_sharedApplication == this)
        s_sharedApplication = nullptr;
}

Application* Application::getInstance()
{
    return s_sharedApplication;
}

int Application::run()
{
    if (applicationDidFinishLaunching())
        FrameDriver::getInstance()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    // Widening keeps the float's rounding: 1/60 arrives as about 0.0166666675.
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
        // "zh_CN.UTF-8" stops after "zh", and "deu" is cut to "de".
        if (c == '_' || c == '-' || c == '.' || c == '@' || code.size() == 2)
            break;
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C.UTF-8" yields "c" and "POSIX" yields "po" above; neither is a language, so both become
    // "en".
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
    // Matching is exact and lower case. An unlisted code such as "sv" gives ENGLISH, so that
    // result does not prove the code was "en".
    for (const auto& entry : kLanguages)
        if (code == entry.code)
            return entry.language;
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage()
{
    return languageFromCode(getCurrentLanguageCode());
}

std::string Application::getVersion()
{
    return E2D_APP_VERSION;
}

bool Application::isOpenableURL(const std::string& url)
{
    // Exactly 8192 bytes still passes.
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
    // Refuses spaces and control characters. The unsigned type matters: as negative chars, UTF-8
    // bytes from 0x80 up would fall under the 0x20 limit.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

void Application::applicationScreenSizeChanged(int, int) {}

} // namespace e2d
