#pragma once
// One fuzz input through the script request object's reading of response
// header text: names hold no colon and no line break, values and the status
// text no line break, at most one entry per line, and reading the same text
// twice gives the same result. Shared by the libFuzzer target and the
// corpus replay test.

#include "scripting/lua-bindings/network/LuaMinXmlHttpRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runXhrHeadersInput(const uint8_t* data, size_t size)
{
    using e2d::LuaMinXmlHttpRequest;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> headers;
    std::string statusText;
    LuaMinXmlHttpRequest::parseResponseHeaders(text, &headers, &statusText);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (headers.size() > lines)
        return "more headers than lines";
    for (const auto& header : headers) {
        if (header.first.find_first_of(":\n") != std::string::npos)
            return "a header name holds a colon or a line break";
        if (header.second.find('\n') != std::string::npos)
            return "a header value holds a line break";
    }
    if (statusText.find('\n') != std::string::npos)
        return "the status text holds a line break";
    std::map<std::string, std::string> again;
    std::string againStatus;
    LuaMinXmlHttpRequest::parseResponseHeaders(text, &again, &againStatus);
    if (again != headers || againStatus != statusText)
        return "a second reading differs";
    return "";
}
