/*
 * Plays the part of a channel by turning each request into a recorded call and, for start-up,
 * login, logout and payment, a notification whose code comes from the settings. Those four go
 * through post(), which hands the delivery to the poster, else to the scheduler, else runs it on
 * the spot. State such as the login flag is therefore changed before posting, so an observer sees
 * it whichever route is taken. Settings are parsed into a copy and replace the current ones only
 * when every line is good.
 */
#include "platform/linux/LocalChannelService.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace e2d {

namespace {

constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;
constexpr std::size_t kMaxSettingsText = 256;
// The call record is for looking at, not for keeping a whole run.
constexpr std::size_t kMaxRecordedCalls = 1024;

// Strips blanks at both ends and gives an empty string for text that is all blanks. The carriage
// return is in the set so that files with CRLF line ends parse too, as getline removes only the
// newline.
std::string channelTrim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts a whole decimal number with an optional sign and leaves out untouched on failure. "12"
// passes, while "12x" fails because parsing stops at the x.
bool channelParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // long can be wider than int, so a value that fits long is still checked against the int range
    // before the cast.
    if (errno != 0 || !end || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Refuses control bytes and text over the limit. Bytes from 0x80 up pass, so UTF-8 text is
// accepted, and the limit counts bytes rather than characters. Empty text passes.
bool channelIsPrintable(const std::string& text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return text.size() <= kMaxSettingsText;
}

} // namespace

LocalChannelService::LocalChannelService() : _alive(std::make_shared<bool>(true)) {}

LocalChannelService::~LocalChannelService()
{
    // Notifications still queued find the service gone and do nothing.
    _alive.reset();
}

const char* LocalChannelService::appEventName(ChannelAppEvent event)
{
    switch (event) {
    case ChannelAppEvent::WILL_RESIGN_ACTIVE:
        return "applicationWillResignActive";
    case ChannelAppEvent::DID_BECOME_ACTIVE:
        return "applicationDidBecomeActive";
    case ChannelAppEvent::DID_ENTER_BACKGROUND:
        return "applicationDidEnterBackground";
    case ChannelAppEvent::WILL_ENTER_FOREGROUND:
        return "applicationWillEnterForeground";
    case ChannelAppEvent::WILL_TERMINATE:
        return "applicationWillTerminate";
    }
    return "applicationEvent";
}

bool LocalChannelService::loadSettingsFile(const std::string& fileName)
{
    FileUtils* files = FileUtils::getInstance();
    // Having no settings file is a normal start: the settings already in place stay in force.
    if (!files || !files->isFileExist(fileName))
        return true;
    std::string text;
    const std::string problem = readRegularFile(files->fullPathForFilename(fileName), kMaxSettingsFileBytes, &text);
    if (!problem.empty()) {
        log("LocalChannelService: refusing %s: %s", fileName.c_str(), problem.c_str());
        return false;
    }
    std::string error;
    if (!loadSettingsText(text, &error)) {
        log("LocalChannelService: refusing %s: %s", fileName.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool LocalChannelService::loadSettingsText(const std::string& text, std::string* error)
{
    // Works on a copy, so a bad line further down cannot leave half of the text applied. Keys that
    // are not mentioned keep their current values.
    Settings settings = _settings;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    // Captures the line number by reference, so the message names the line being read when it is
    // called.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // The comment is cut before the line is split, so a value cannot contain '#'.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = channelTrim(line);
        if (line.empty())
            continue;
        // Splits at the first '=', so "user_token = a=b" gives the value "a=b".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected key = value");
        const std::string key = channelTrim(line.substr(0, eq));
        const std::string value = channelTrim(line.substr(eq + 1));
        // One of these two is set by the key and picks the check that follows. A key given twice
        // takes its last value.
        int* number = nullptr;
        std::string* textValue = nullptr;
        if (key == "channel_type")
            number = &settings.channelType;
        else if (key == "init_result")
            number = &settings.initResult;
        else if (key == "login_result")
            number = &settings.loginResult;
        else if (key == "logout_result")
            number = &settings.logoutResult;
        else if (key == "pay_result")
            number = &settings.payResult;
        else if (key == "pay_answer")
            number = &settings.payAnswer;
        else if (key == "orientations")
            number = &settings.orientations;
        else if (key == "user_id")
            textValue = &settings.userId;
        else if (key == "user_token")
            textValue = &settings.userToken;
        else
            return fail("unknown key '" + key.substr(0, 64) + "'");
        if (number && !channelParseInt(value, *number))
            return fail("'" + key + "' needs a whole number");
        if (textValue) {
            if (!channelIsPrintable(value))
                return fail("'" + key + "' must be printable text of at most 256 bytes");
            *textValue = value;
        }
    }
    _settings = settings;
    return true;
}

void LocalChannelService::record(const std::string& call)
{
    // Drops the oldest entry once 1024 are held, so the list keeps the latest calls in order.
    if (_calls.size() >= kMaxRecordedCalls)
        _calls.erase(_calls.begin());
    _calls.push_back(call);
}

// Hands a notification to the observer. The observer is looked up on delivery, so one set after
// the request still receives it, while the user info is fixed here.
void LocalChannelService::post(ChannelNotification notification, ValueMap userInfo)
{
    // The queued function may outlive the service, so it holds only a weak reference to the flag.
    // That is tested before any member is read through this.
    std::weak_ptr<bool> alive = _alive;
    auto deliver = [this, alive, notification, userInfo = std::move(userInfo)]() {
        if (alive.expired() || !_observer)
            return;
        // A copy: the observer may replace itself.
        Observer observer = _observer;
        observer(notification, userInfo);
    };
    if (_poster) {
        _poster(std::move(deliver));
    } else if (Scheduler* scheduler = DirectorSeam::scheduler()) {
        scheduler->performFunctionInEngineThread(std::move(deliver));
    } else {
        // No queue exists, so the observer runs inside the request itself, before it returns to
        // its caller.
        deliver();
    }
}

void LocalChannelService::configure(const std::string& productKey, const std::string& productCode)
{
    record("configure");
    // Both parts must be non-empty. The flag is only reported through isConfigured(); the other
    // calls here do not test it.
    _configured = !productKey.empty() && !productCode.empty();
    if (!_configured)
        log("LocalChannelService: configured without a product key or code");
}

void LocalChannelService::initialize()
{
    record("initialize");
    log("LocalChannelService: started (in-process stand-in, channel type %d; no real channel service is reached)",
        _settings.channelType);
    post(ChannelNotification::INIT_FINISHED, ValueMap{{"code", Value(_settings.initResult)}});
}

void LocalChannelService::applicationEvent(ChannelAppEvent event)
{
    record(appEventName(event));
}

// Shared end of the three URL calls. Only the scheme and the length are logged:
// "myapp:login?code=1" gives 'myapp' and 18 bytes.
bool LocalChannelService::takeURL(const char* call, const std::string& url)
{
    record(call);
    const std::size_t colon = url.find(':');
    // Without a colon the scheme is logged as empty, and a long one is cut to 32 bytes to keep the
    // log line short.
    const std::string scheme =
        colon == std::string::npos ? std::string() : url.substr(0, std::min<std::size_t>(colon, 32));
    log("LocalChannelService: %s: a URL of scheme '%s' (%zu bytes); the stand-in handles no URL", call, scheme.c_str(),
        url.size());
    return false;
}

bool LocalChannelService::handleOpenURL(const std::string& url)
{
    return takeURL("handleOpenURL", url);
}

bool LocalChannelService::openURLFromSource(const std::string& url, const std::string&, const Value&)
{
    return takeURL("openURLFromSource", url);
}

bool LocalChannelService::openURLWithOptions(const std::string& url, const ValueMap&)
{
    return takeURL("openURLWithOptions", url);
}

// The restoration handler is not called, in keeping with the false answer.
bool LocalChannelService::continueUserActivity(const ChannelUserActivity&, RestorationHandler)
{
    record("continueUserActivity");
    log("LocalChannelService: continueUserActivity: the stand-in continues no activity");
    return false;
}

void LocalChannelService::didReceiveRemoteNotification(const ValueMap&)
{
    record("didReceiveRemoteNotification");
}

void LocalChannelService::didRegisterForRemoteNotifications(const std::string&)
{
    record("didRegisterForRemoteNotifications");
}

void LocalChannelService::didFailToRegisterForRemoteNotifications(const std::string&)
{
    record("didFailToRegisterForRemoteNotifications");
}

int LocalChannelService::supportedOrientations()
{
    return _settings.orientations;
}

int LocalChannelService::channelType()
{
    return _settings.channelType;
}

// Empty until a login has succeeded and again after a successful logout, whatever the settings
// hold.
std::string LocalChannelService::userId()
{
    return _loggedIn ? _settings.userId : std::string();
}

void LocalChannelService::showLogin()
{
    record("showLogin");
    const int code = _settings.loginResult;
    // Set before the post, so an observer that asks for userId() while handling the login gets it.
    // A failed login leaves an earlier one standing.
    if (code == 0)
        _loggedIn = true;
    ValueMap info{{"code", Value(code)}};
    // The token travels only with a success; on a failure the observer gets the code alone.
    if (code == 0)
        info["user_token"] = Value(_settings.userToken);
    post(ChannelNotification::LOGIN, std::move(info));
}

void LocalChannelService::logout()
{
    record("logout");
    const int code = _settings.logoutResult;
    // A non-zero result keeps the user logged in, yet the notification is still posted with that
    // code.
    if (code == 0)
        _loggedIn = false;
    post(ChannelNotification::LOGOUT, ValueMap{{"code", Value(code)}});
}

void LocalChannelService::reportRole(const ChannelRoleRecord& role, bool isNewRole)
{
    record("reportRole");
    _lastRole = role;
    _lastRoleNew = isNewRole;
}

int LocalChannelService::pay(const ChannelOrderRecord& order, const ChannelRoleRecord& role)
{
    record("pay");
    // Kept before the refusal test, so a refused order can be inspected as well.
    _lastOrder = order;
    _lastRole = role;
    // Refusal is answered directly and posts nothing. A payment that is accepted but then fails
    // returns 0 here and reports its code in the notification.
    if (_settings.payAnswer != 0)
        return _settings.payAnswer;
    // The counter moves only for accepted orders: the first is "local-order-1", and a refused one
    // uses up no number. The caller's own order id is sent back beside it for matching.
    ValueMap info{{"code", Value(_settings.payResult)},
                  {"orderId", Value("local-order-" + std::to_string(++_orderCount))},
                  {"cpOrderId", Value(order.orderId.asString())}};
    post(ChannelNotification::PAY_RESULT, std::move(info));
    return 0;
}

} // namespace e2d
