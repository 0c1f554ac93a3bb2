#pragma once
// The crash reporter: an outside service the game starts once at launch and
// feeds from its scripts (script exceptions, the user id, a scene tag, user
// values, log lines). The game reaches the reporter installed here and skips
// every call when none is (the reporter is optional at run time); the port
// provides one (linux/LocalCrashReporter). Main thread only.

#include "base/Seam.h"
#include <string>

namespace e2d {

class CrashReporter : public Seam<CrashReporter> {
public:
    virtual ~CrashReporter() = default;

    virtual void start(const std::string& applicationId, bool debugMode, int logLevel) = 0;
    virtual void reportScriptException(const std::string& message, const std::string& traceback, bool flag) = 0;
    virtual void setUserId(const std::string& userId) = 0;
    virtual void setTag(int tag) = 0;
    virtual void addUserValue(const std::string& key, const std::string& value) = 0;
    virtual void removeUserValue(const std::string& key) = 0;
    // Levels 0 (least) to 5 (most severe).
    virtual void log(int level, const std::string& tag, const std::string& text) = 0;
};

} // namespace e2d
