#pragma once
// The native side of the script class "cc.XMLHttpRequest": a small subset of
// the browsers' request object over the engine's HTTP client. open, headers,
// send with an optional body, one script callback (handler type 30) when
// the exchange ends. Every send hands the client a request record of its
// own, so reopening or resending while an answer is outstanding never
// touches a record a worker thread is reading. The object keeps itself
// alive (one retain per send) until each answer has been handled.
//
// Ready states: 0 after creation or abort, 1 after open, 4 after an answer
// with status 200; a failed transfer or any other status leaves 1 with
// status 0. Main thread only; answers arrive there from the client.

#include "base/Ref.h"

#include <map>
#include <string>

struct lua_State;

namespace e2d {

namespace network {
class HttpClient;
class HttpRequest;
class HttpResponse;
} // namespace network

class LuaMinXmlHttpRequest : public Ref {
public:
    // responseType values with a meaning of their own; any other gives text.
    static constexpr int kResponseBytes = 1; // "response" is a table of bytes
    static constexpr int kResponseJson = 4;  // "response" is text once done

    LuaMinXmlHttpRequest();
    ~LuaMinXmlHttpRequest() override;

    void open(const std::string& method, const std::string& url, bool async = true);
    // A name given again gets "old,new" (no blank); headers persist across sends.
    void setRequestHeader(const std::string& name, const std::string& value);
    // body: the script's one argument, or null when it passed none (or
    // more than one). Only POST and PUT send a non-empty body.
    void send(const std::string* body);
    // The answer still arriving is ignored; the transfer is not stopped.
    void abort();

    // "name: value\n" for every response header, in name order.
    std::string getAllResponseHeaders() const;
    // Null when the header is absent (names compared exactly).
    const std::string* getResponseHeader(const std::string& name) const;

    int getReadyState() const { return _readyState; }
    int getStatus() const { return _status; }
    const std::string& getStatusText() const { return _statusText; }
    const std::string& getResponseBody() const { return _responseBody; }
    int getResponseType() const { return _responseType; }
    void setResponseType(int type) { _responseType = type; }
    unsigned int getTimeout() const { return _timeout; }
    void setTimeout(unsigned int timeout) { _timeout = timeout; }
    bool getWithCredentials() const { return _withCredentials; }
    void setWithCredentials(bool value) { _withCredentials = value; }
    bool getErrorFlag() const { return _errorFlag; }
    const std::string& getMethod() const { return _method; }
    const std::string& getUrl() const { return _url; }
    // The record the next send copies: type, URL, body and header lines.
    const network::HttpRequest* getHttpRequest() const { return _httpRequest; }

    // Reads the client's header text (status line, then "Name: value"
    // lines): each named line sets headers[name] to everything after the
    // first colon; the status line's code and reason phrase, joined by one
    // blank, go to statusText (the code alone when there is no phrase).
    static void parseResponseHeaders(const std::string& text, std::map<std::string, std::string>* headers,
                                     std::string* statusText);

private:
    void sendRequest();
    void onResponse(network::HttpResponse* response);
    void callScriptHandler();

    std::string _url;
    std::string _method;
    std::string _responseBody;
    int _readyState = 0;
    int _status = 0;
    std::string _statusText;
    int _responseType = 0;
    unsigned int _timeout = 0; // kept for scripts; the client's own timeout applies
    bool _async = false;       // kept for scripts; every request is asynchronous
    bool _withCredentials = true;
    network::HttpRequest* _httpRequest = nullptr;
    std::map<std::string, std::string> _responseHeaders;
    std::map<std::string, std::string> _requestHeaders;
    bool _errorFlag = false;
    bool _aborted = false;
};

// Registers "cc.XMLHttpRequest" (base "cc.Ref") with its properties and
// functions on the state; returns 1.
int register_xhr_binding(lua_State* L);

} // namespace e2d
