/*
 * Gives Lua scripts an XMLHttpRequest-style object that carries one HTTP exchange at a time
 * through the engine's HTTP client. Open, setRequestHeader and send fill a template request, and
 * each send copies it into a fresh record for the client. The client's callback ends in
 * onResponse, which stores status, headers and body and then runs the registered script handler,
 * where the script reads the results back. The second half holds the Lua functions: they check
 * argument counts and types, call the C++ object and push the answers. Lifetime is by reference
 * count, shared between the script and each exchange in flight.
 */
#include "scripting/lua-bindings/network/LuaMinXmlHttpRequest.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <new>
#include <sstream>
#include <vector>

namespace e2d {

namespace {

// Handlers are registered, removed and fired under this one key, so the three places must keep
// using the same value.
constexpr int kHandlerType = static_cast<int>(ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY_STATE_CHANGE);

// Matches the method only in all lower or all upper case: "post" and "POST" give TYPE_POST, while
// "Post" falls through to TYPE_UNKNOWN, as does an empty name.
int requestTypeOf(const std::string& method)
{
    if (method == "post" || method == "POST")
        return network::HttpRequest::TYPE_POST;
    if (method == "get" || method == "GET")
        return network::HttpRequest::TYPE_GET;
    if (method == "put" || method == "PUT")
        return network::HttpRequest::TYPE_PUT;
    if (method == "delete" || method == "DELETE")
        return network::HttpRequest::TYPE_DELETE;
    return network::HttpRequest::TYPE_UNKNOWN;
}

} // namespace

// Creates the template request, whose creation reference this object owns until its destructor. It
// is never handed to the client itself; sendRequest copies from it.
LuaMinXmlHttpRequest::LuaMinXmlHttpRequest() : _httpRequest(new network::HttpRequest()) {}

LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest()
{
    // The handler table is keyed by this object's address, so its entries have to go before the
    // memory does; otherwise a later object at the same address could be matched with them.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
    _httpRequest->release();
}

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async)
{
    _url = url;
    _method = method;
    _async = async;
    _readyState = 1;
    _status = 0;
    _aborted = false;
    static const std::string kJson = ".json";
    // The size test keeps the subtraction from wrapping around on short addresses and asks for at
    // least one character before the suffix. "a.json" has 6 characters, so the 5 from position 1
    // are compared and match. The test is case-sensitive, and an address with a query after
    // ".json" does not match. Without a match the response type set earlier stays.
    if (url.size() > 5 && url.compare(url.size() - kJson.size(), kJson.size(), kJson) == 0) {
        _responseType = kResponseJson;
    }
    _httpRequest->requestType = requestTypeOf(method);
    _httpRequest->url = url;
}

// Repeating a name extends its value instead of replacing it: setting "Accept" to "a" and then to
// "b" sends "a,b". Names are compared exactly, so "accept" would be a separate header.
void LuaMinXmlHttpRequest::setRequestHeader(const std::string& name, const std::string& value)
{
    auto found = _requestHeaders.find(name);
    if (found != _requestHeaders.end()) {
        found->second += "," + value;
    } else {
        _requestHeaders.emplace(name, value);
    }
}

void LuaMinXmlHttpRequest::send(const std::string* body)
{
    _responseHeaders.clear();
    _errorFlag = false;
    // A body is taken only for post and put, in the same two spellings requestTypeOf accepts. For
    // other methods it is silently ignored.
    if (body && !body->empty() && (_method == "post" || _method == "POST" || _method == "put" || _method == "PUT")) {
        _httpRequest->requestData.assign(body->begin(), body->end());
    }
    if (!_requestHeaders.empty()) {
        std::vector<std::string> lines;
        lines.reserve(_requestHeaders.size());
        // The client takes whole header lines, so each pair is joined as "Name: value", in the
        // map's sorted order of names.
        for (const auto& header : _requestHeaders) {
            lines.push_back(header.first + ": " + header.second);
        }
        _httpRequest->headers = std::move(lines);
    }
    sendRequest();
}

// Only marks the object; the transfer itself is not stopped. When its answer arrives, onResponse
// sees the flag, skips the results and the handler, and still drops the exchange's reference.
void LuaMinXmlHttpRequest::abort()
{
    _aborted = true;
    _readyState = 0;
}

void LuaMinXmlHttpRequest::sendRequest()
{
    // Both early returns leave before retain, because no callback will follow them to give that
    // reference back.
    if (!DirectorSeam::scheduler()) {
        log("XMLHttpRequest '%s' not sent: no scheduler to deliver its answer", _url.c_str());
        return;
    }
    // A record of its own for this exchange: the script may reopen and
    // resend before the answer arrives.
    auto* request = new (std::nothrow) network::HttpRequest();
    if (!request) {
        return;
    }
    request->requestType = _httpRequest->requestType;
    request->url = _httpRequest->url;
    request->requestData = _httpRequest->requestData;
    request->headers = _httpRequest->headers;
    // The callback holds a bare pointer to this object. The retain below is what keeps it valid if
    // the script's reference is collected before the answer comes.
    request->callback = [this](network::HttpClient*, network::HttpResponse* response) { onResponse(response); };
    network::HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // Paired with the release at the end of onResponse: one reference for each exchange sent, so
    // several may overlap.
    retain();
}

void LuaMinXmlHttpRequest::onResponse(network::HttpResponse* response)
{
    if (!_aborted) {
        if (!response->succeed) {
            // Every failed transfer (refused, timed out, unreadable answer)
            // reports the same way to the script.
            _errorFlag = true;
            _status = 0;
            _statusText.clear();
        } else {
            // The raw bytes are not null-terminated text, so the string is built from the range.
            // Headers and status text are filled for every completed transfer, whatever its code.
            parseResponseHeaders(std::string(response->responseHeader.begin(), response->responseHeader.end()),
                                 &_responseHeaders, &_statusText);
            // Only code 200 moves the object to state 4 and stores the body. With any other code,
            // such as 404, status reads 0 and the state stays as it was, while the status text
            // still carries the real code.
            if (response->responseCode == 200) {
                _readyState = 4;
                _status = 200;
                _responseBody.assign(response->responseData.begin(), response->responseData.end());
            } else {
                _status = 0;
            }
        }
        // Runs after failures as well as successes, and after all fields are set, since the
        // handler reads them through the getters.
        callScriptHandler();
    }
    // May be the last reference and destroy this object, so no member may be touched after it. It
    // runs on the aborted path too, or the object would leak.
    release();
}

// Splits the header block into lines and sorts them by whether they hold a colon. A line with one
// is a header, cut at the first colon, so "Host: a:80" gives "Host" and " a:80" with the leading
// space kept. A repeated name keeps its last value. Blank lines match neither form and change
// nothing.
void LuaMinXmlHttpRequest::parseResponseHeaders(const std::string& text, std::map<std::string, std::string>* headers,
                                                std::string* statusText)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Header lines end in CR LF and getline removes only the LF; the CR would otherwise end up
        // in values and in the status text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            (*headers)[line.substr(0, colon)] = line.substr(colon + 1);
            continue;
        }
        // The status line: code and reason phrase after the protocol word.
        std::istringstream words(line);
        std::string word;
        // For "HTTP/1.1 404 Not Found" the first word matches, the code is "404", and the rest "
        // Not Found" loses its leading space, giving "404 Not Found". Without a reason phrase the
        // text is just the code. If several status lines appear, the last one wins.
        while (words >> word) {
            if (word.find("HTTP") == std::string::npos) {
                continue;
            }
            std::string code;
            if (words >> code) {
                std::string reason;
                std::getline(words, reason);
                const std::size_t start = reason.find_first_not_of(' ');
                *statusText = start == std::string::npos ? code : code + " " + reason.substr(start);
            }
            break;
        }
    }
}

void LuaMinXmlHttpRequest::callScriptHandler()
{
    ScriptHandlerMgr::getInstance()->sendCommonEvent(this, kHandlerType);
}

std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const
{
    std::string all;
    for (const auto& header : _responseHeaders) {
        all += header.first + ": " + header.second + "\n";
    }
    return all;
}

// Returns a pointer into the header map, or null when the name is missing, so an empty value stays
// distinct from none. The name must match in case. The pointer lasts only until the next send
// clears the map.
const std::string* LuaMinXmlHttpRequest::getResponseHeader(const std::string& name) const
{
    const auto found = _responseHeaders.find(name);
    return found == _responseHeaders.end() ? nullptr : &found->second;
}

// Script API ----------------------------------------------------------------

namespace {

using manual::argumentCount;

constexpr const char* kType = "cc.XMLHttpRequest";
constexpr const char* kMethodCount =
    "'%s' function of XMLHttpRequest wrong number of arguments: %d, was expecting %d\n";

// Argument 1 as a request; null for anything else, another class's object
// included, so that a call made on it does nothing.
LuaMinXmlHttpRequest* request(lua_State* L)
{
    return manual::object<LuaMinXmlHttpRequest>(L, 1, kType);
}

// The method messages name the function inside the text.
int methodCountError(lua_State* L, const char* function, int given, int expected)
{
    return luaL_error(L, kMethodCount, function, given, expected);
}

// Reads with the length, so binary bodies with zero bytes arrive whole. A value that is neither
// string nor number gives an empty string.
std::string stringAt(lua_State* L, int index)
{
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string(text, size) : std::string();
}

// Drops the script's reference on collection. With an exchange still in flight, the object lives
// on until onResponse releases it.
int collect(lua_State* L)
{
    if (LuaMinXmlHttpRequest* self = request(L)) {
        self->release();
    }
    return 0;
}

int create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return manual::countError(L, manual::kCountF2, "XMLHttpRequest", argc, 0);
    }
    auto* self = new (std::nothrow) LuaMinXmlHttpRequest();
    if (!self) {
        return 0;
    }
    // The script owns this first reference; the collector drops it.
    tolua_pushusertype(L, luagen::toUserValue(self), kType);
    // No userdata was made, so no collector call would ever drop the reference; it is released
    // here and the pushed value is returned as it is.
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        self->release();
        return 1;
    }
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int getResponseType(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushinteger(L, self->getResponseType());
    return 1;
}

int setResponseType(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 1)
        return methodCountError(L, "setResponseType", argc, 1);
    // A numeric string passes this test too; any other value leaves the current type unchanged
    // without an error.
    if (self && lua_isnumber(L, 2))
        self->setResponseType(manual::toInt32(lua_tonumber(L, 2)));
    return 0;
}

int getWithCredentials(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushboolean(L, self->getWithCredentials());
    return 1;
}

int setWithCredentials(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 1)
        return methodCountError(L, "setWithCredentials", argc, 1);
    if (self)
        self->setWithCredentials(lua_toboolean(L, 2) != 0);
    return 0;
}

int getTimeout(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushnumber(L, self->getTimeout());
    return 1;
}

int setTimeout(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 1)
        return methodCountError(L, "setTimeout", argc, 1);
    if (self && lua_isnumber(L, 2))
        self->setTimeout(manual::toUint32(lua_tonumber(L, 2)));
    return 0;
}

int getReadyState(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushinteger(L, self->getReadyState());
    return 1;
}

int getStatus(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushinteger(L, self->getStatus());
    return 1;
}

int getStatusText(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushlstring(L, self->getStatusText().data(), self->getStatusText().size());
    return 1;
}

int getResponseText(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    lua_pushlstring(L, self->getResponseBody().data(), self->getResponseBody().size());
    return 1;
}

// Shapes the body by response type. Bytes become a table counted from 1, so the body "AB" gives
// {65, 66}. JSON is returned as its raw text, left for the script to decode. Those two return
// nothing until the state is 4 without an error; other types return the stored body at any time.
int getResponse(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    const std::string& body = self->getResponseBody();
    const bool done = self->getReadyState() == 4 && !self->getErrorFlag();
    switch (self->getResponseType()) {
    case LuaMinXmlHttpRequest::kResponseBytes:
        if (!done)
            return 0;
        lua_createtable(L, static_cast<int>(body.size()), 0);
        for (std::size_t i = 0; i < body.size(); ++i) {
            // The cast keeps bytes above 127 positive where char is signed: 0xFF is pushed as 255,
            // not -1.
            lua_pushinteger(L, static_cast<unsigned char>(body[i]));
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return 1;
    case LuaMinXmlHttpRequest::kResponseJson:
        if (!done)
            return 0;
        break;
    default:
        break;
    }
    lua_pushlstring(L, body.data(), body.size());
    return 1;
}

int open(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc < 2)
        return methodCountError(L, "open", argc, 2);
    if (!self || !lua_isstring(L, 2) || !lua_isstring(L, 3))
        return 0;
    // The count leaves out the object itself, so the third argument sits at stack index 4. When
    // omitted, the request counts as asynchronous.
    const bool async = argc >= 3 ? lua_toboolean(L, 4) != 0 : true;
    self->open(stringAt(L, 2), stringAt(L, 3), async);
    return 0;
}

int send(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (!self)
        return 0;
    // Anything but exactly one string or number still sends, just without a body.
    if (argumentCount(L) == 1 && lua_isstring(L, 2)) {
        const std::string body = stringAt(L, 2);
        self->send(&body);
    } else {
        self->send(nullptr);
    }
    return 0;
}

int abort(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    if (self && argumentCount(L) == 0)
        self->abort();
    return 0;
}

int setRequestHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 2)
        return methodCountError(L, "setRequestHeader", argc, 2);
    if (self && lua_isstring(L, 2) && lua_isstring(L, 3))
        self->setRequestHeader(stringAt(L, 2), stringAt(L, 3));
    return 0;
}

int getAllResponseHeaders(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 0)
        return methodCountError(L, "getAllResponseHeaders", argc, 0);
    if (!self)
        return 0;
    const std::string all = self->getAllResponseHeaders();
    lua_pushlstring(L, all.data(), all.size());
    return 1;
}

int getResponseHeader(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 1)
        return methodCountError(L, "getResponseHeader", argc, 1);
    if (!self || !lua_isstring(L, 2))
        return 0;
    const std::string* value = self->getResponseHeader(stringAt(L, 2));
    if (!value)
        return 0;
    lua_pushlstring(L, value->data(), value->size());
    return 1;
}

int registerScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 1)
        return methodCountError(L, "registerScriptHandler", argc, 1);
    if (!self || !lua_isfunction(L, 2))
        return 0;
    // Lua functions cannot be held from C++ directly, so the function is turned into an integer
    // reference, and the handler manager stores that.
    const int handler = refScriptFunction(L, 2);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self, handler, kHandlerType);
    return 0;
}

int unregisterScriptHandler(lua_State* L)
{
    LuaMinXmlHttpRequest* self = request(L);
    const int argc = argumentCount(L);
    if (argc != 0)
        return methodCountError(L, "unregisterScriptHandler", argc, 0);
    if (self)
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self, kHandlerType);
    return 0;
}

} // namespace

int register_xhr_binding(lua_State* L)
{
    tolua_open(L);
    // The collector function is passed along with the class, so create and collect stay paired.
    // Properties with a null setter only have a reader.
    manual::registerClass(L, "cc", "XMLHttpRequest", kType, "cc.Ref", collect,
                          {{"new", create},
                           {"open", open},
                           {"send", send},
                           {"abort", abort},
                           {"setRequestHeader", setRequestHeader},
                           {"getAllResponseHeaders", getAllResponseHeaders},
                           {"getResponseHeader", getResponseHeader},
                           {"registerScriptHandler", registerScriptHandler},
                           {"unregisterScriptHandler", unregisterScriptHandler}},
                          {{"responseType", getResponseType, setResponseType},
                           {"withCredentials", getWithCredentials, setWithCredentials},
                           {"timeout", getTimeout, setTimeout},
                           {"readyState", getReadyState, nullptr},
                           {"status", getStatus, nullptr},
                           {"statusText", getStatusText, nullptr},
                           {"responseText", getResponseText, nullptr},
                           {"response", getResponse, nullptr}});
    return 1;
}

} // namespace e2d
