#pragma once
// The application shell base: the one application object of the process.
// The game's delegate derives from it and is constructed once; run() calls
// its launch operation and starts the frame driver only when that succeeds.
// The version is a build constant. Each platform defines
// getCurrentLanguageCode, getTargetPlatform and openURL (on Linux: the
// locale environment, LC_ALL then LANG, and xdg-open); the rest is portable.

#include "platform/ApplicationProtocol.h"

#include <string>

#ifndef E2D_APP_VERSION
#define E2D_APP_VERSION "1.0.0"
#endif

namespace e2d {

class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    // Null before the application object exists and after it is gone.
    static Application* getInstance();

    // Launches; only when launching returns true, starts the frame driver
    // (FrameDriver::run then drives the frames). Returns 0 either way.
    int run();

    void setAnimationInterval(float interval) override;
    void setAnimationInterval(float interval, SetIntervalReason reason) override;
    LanguageType getCurrentLanguage() override;
    // At most two ASCII letters; the buffer is overwritten on every call.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    std::string getVersion() override;
    // Opens http and https URLs with xdg-open, run directly (no shell);
    // anything else is refused. True when the opener started.
    bool openURL(const std::string& url) override;
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The two-letter code of a locale text such as "zh_CN.UTF-8"; "C",
    // "POSIX" and empty texts give "en".
    static std::string languageCodeFromLocale(const std::string& locale);
    static LanguageType languageFromCode(const std::string& code);
    // Whether openURL would hand the text to the opener.
    static bool isOpenableURL(const std::string& url);

private:
    char _languageCode[3] = {};
};

} // namespace e2d
