#pragma once
// The interface of the process's one application object. The game's
// delegate implements the three life-cycle operations; Application answers
// the rest for this platform.

#include <string>

namespace e2d {

enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
};

enum class Platform : int {
    LINUX = 1,
    IPHONE = 4,
    IPAD = 5,
};

class ApplicationProtocol {
public:
    enum class SetIntervalReason : int {
        BY_GAME = 0,
        BY_ENGINE = 1,
        BY_SYSTEM = 2,
        BY_SCENE_CHANGE = 3,
        BY_DIRECTOR_PAUSE = 4,
    };

    // Tears down the script engine manager, then the autorelease pools.
    virtual ~ApplicationProtocol();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void setAnimationInterval(float interval, SetIntervalReason reason) = 0;
    // The delegate sets the GL context attributes here.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

} // namespace e2d
