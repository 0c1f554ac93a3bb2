#pragma once
// The crash reporter of this port: a local stand-in that sends nothing
// anywhere. Script exceptions and the scripts' log lines go to the engine
// log, tagged with the scene tag the scripts set; the user id and user
// values are kept in memory (bounded) and listed with each exception. Not
// active until started. Main thread only.

#include "platform/CrashReporter.h"

#include <map>
#include <string>

namespace e2d {

class LocalCrashReporter : public CrashReporter {
public:
    static constexpr std::size_t kMaxUserValues = 64;
    static constexpr std::size_t kMaxTextBytes = 4096;

    void start(const std::string& applicationId, bool debugMode, int logLevel) override;
    void reportScriptException(const std::string& message, const std::string& traceback, bool flag) override;
    void setUserId(const std::string& userId) override;
    void setTag(int tag) override { _tag = tag; }
    void addUserValue(const std::string& key, const std::string& value) override;
    void removeUserValue(const std::string& key) override { _userValues.erase(key); }
    void log(int level, const std::string& tag, const std::string& text) override;

    bool isStarted() const { return _started; }
    int getTag() const { return _tag; }
    const std::string& getUserId() const { return _userId; }
    const std::map<std::string, std::string>& getUserValues() const { return _userValues; }
    int getReportCount() const { return _reportCount; }

private:
    bool _started = false;
    int _logLevel = 0;
    int _tag = 0;
    int _reportCount = 0;
    std::string _userId;
    std::map<std::string, std::string> _userValues;
};

} // namespace e2d
