/*
 * Answers three platform queries on Linux: the two-letter language code, taken from the locale
 * environment variables, the platform tag, and opening a URL. A URL first passes isOpenableURL and
 * is then handed to a separate opener program, so a true result means only that the opener
 * started, not that it showed the page.
 */
#include "platform/Application.h"

#include "base/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace e2d {

const char* Application::getCurrentLanguageCode()
{
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    std::string code = languageCodeFromLocale(locale ? locale : "");
    // A code shorter than two characters ends early: "d" is stored as 'd', '\0', '\0'. The caller
    // gets a pointer to this buffer, which the next call overwrites.
    _languageCode[0] = code.size() > 0 ? code[0] : '\0';
    _languageCode[1] = code.size() > 1 ? code[1] : '\0';
    _languageCode[2] = '\0';
    return _languageCode;
}

Platform Application::getTargetPlatform()
{
    return Platform::LINUX;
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
    // The arguments go straight to the program without a shell, so characters such as & or ; in
    // the URL are not interpreted.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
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

} // namespace e2d
