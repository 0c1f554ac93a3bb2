/*
 * Writes script exceptions and script log lines to the engine log once start() has been called.
 * The user id, tag and user values can be set before that, and the id's presence, the tag and the
 * values accompany each later exception. Text is clipped on its way into storage or the log.
 */
#include "platform/linux/LocalCrashReporter.h"

#include "base/Log.h"

namespace e2d {

namespace {

std::string crashReporterClip(const std::string& text)
{
    return text.size() > LocalCrashReporter::kMaxTextBytes ? text.substr(0, LocalCrashReporter::kMaxTextBytes) : text;
}

} // namespace

void LocalCrashReporter::start(const std::string& applicationId, bool debugMode, int logLevel)
{
    // Starting again replaces the log level but keeps the report count and the user data.
    _started = true;
    _logLevel = logLevel;
    e2d::log("CrashReporter: started (local reports only; application id of %zu characters, debug %s, log level %d)",
             applicationId.size(), debugMode ? "on" : "off", logLevel);
}

void LocalCrashReporter::reportScriptException(const std::string& message, const std::string& traceback, bool flag)
{
    if (!_started)
        return;
    ++_reportCount;
    std::string values;
    // The map is ordered by key, so values are listed in the same order in each report.
    for (const auto& entry : _userValues)
        values += " " + entry.first + "=" + entry.second;
    // Qualified because the member log() would otherwise hide the engine's function. The user id
    // is shown only as being set, not by its text.
    e2d::log("CrashReporter: script exception #%d (tag %d%s%s):%s\n%s\n%s", _reportCount, _tag,
             _userId.empty() ? "" : ", user set", flag ? ", flagged" : "", values.c_str(),
             crashReporterClip(message).c_str(), crashReporterClip(traceback).c_str());
}

void LocalCrashReporter::setUserId(const std::string& userId)
{
    _userId = crashReporterClip(userId);
}

void LocalCrashReporter::addUserValue(const std::string& key, const std::string& value)
{
    // A full table still lets a key it already holds take a new value; only a new key is dropped.
    if (_userValues.size() >= kMaxUserValues && _userValues.count(key) == 0) {
        e2d::log("CrashReporter: user value '%.64s' dropped: %zu values kept already", key.c_str(), kMaxUserValues);
        return;
    }
    _userValues[crashReporterClip(key)] = crashReporterClip(value);
}

void LocalCrashReporter::log(int level, const std::string& tag, const std::string& text)
{
    // Levels below the one given to start() are dropped; an equal level is written.
    if (!_started || level < _logLevel)
        return;
    e2d::log("CrashReporter [%d] %s: %s", level, crashReporterClip(tag).c_str(), crashReporterClip(text).c_str());
}

} // namespace e2d
