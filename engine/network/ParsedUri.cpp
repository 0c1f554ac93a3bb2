#include "network/ParsedUri.h"

#include "base/Log.h"

#include <cctype>
#include <regex>

namespace e2d {
namespace network {

namespace {

// Built once; std::regex objects are safe to match from several threads.
struct UriExpressions {
    std::regex whole{R"(([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\?([^#]*))?(?:#(.*))?)"};
    std::regex authorityAndPath{R"(//([^/]*)(/.*)?)"};
    std::regex authorityParts{R"((?:([^@:]*)(?::([^@]*))?@)?(\[[^\]]*\]|[^\[:]*)(?::(\d*))?)"};
};

const UriExpressions& uriExpressions()
{
    static const UriExpressions expressions;
    return expressions;
}

std::string uriLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Digits only (the expression guarantees that); false above 65535 instead
// of wrapping, which would quietly connect somewhere else.
bool uriParsePort(const std::string& digits, std::uint16_t& port)
{
    unsigned long value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

ParsedUri ParsedUri::parse(const std::string& text)
{
    ParsedUri uri;
    if (text.empty()) {
        log("refusing URI '': it is empty");
        return uri;
    }

    const bool prefixed = text.find("://") == std::string::npos;
    const std::string subject = prefixed ? "abc://" + text : text;
    const UriExpressions& re = uriExpressions();

    std::smatch whole;
    // The expressions backtrack; bound what reaches them so a hostile text
    // cannot exhaust the stack of the recursive matcher.
    if (subject.size() > 8192) {
        log("refusing URI of %zu bytes: longer than 8192", subject.size());
        return uri;
    }
    for (unsigned char c : subject) {
        // Blanks and control bytes never belong in a URI; letting them
        // through would let a line break reach a request line.
        if (c <= 0x20 || c == 0x7F) {
            log("refusing URI '%s': it holds a blank or control byte 0x%02x", text.c_str(), c);
            return uri;
        }
    }
    if (!std::regex_match(subject, whole, re.whole)) {
        log("refusing URI '%s': it has no scheme of letters, digits, '+', '-' and '.'", text.c_str());
        return uri;
    }

    ParsedUri result;
    if (!prefixed) {
        result.scheme = uriLowerAscii(whole.str(1));
        result.secure = result.scheme == "https" || result.scheme == "wss";
    }

    const std::string authorityAndPath = whole.str(2);
    std::smatch split;
    if (std::regex_match(authorityAndPath, split, re.authorityAndPath)) {
        const std::string authority = split.str(1);
        std::smatch parts;
        if (!std::regex_match(authority, parts, re.authorityParts)) {
            log("refusing URI '%s': its authority '%s' is malformed", text.c_str(), authority.c_str());
            return uri;
        }
        if (parts.length(4) > 0 && !uriParsePort(parts.str(4), result.port)) {
            log("refusing URI '%s': port %s is above 65535", text.c_str(), parts.str(4).c_str());
            return uri;
        }
        // Only one "@" may end the user part; a host holding another one
        // names a different server to each reader of the text.
        if (parts.str(3).find('@') != std::string::npos) {
            log("refusing URI '%s': its host holds an '@'", text.c_str());
            return uri;
        }
        result.hasAuthority = true;
        result.userName = parts.str(1);
        result.password = parts.str(2);
        result.host = parts.str(3);
        result.path = split.str(2);
    } else {
        result.path = authorityAndPath;
    }
    result.query = whole.str(3);
    result.fragment = whole.str(4);
    result.valid = true;

    if (!result.userName.empty() || !result.password.empty()) {
        result.authority = result.userName;
        if (!result.password.empty())
            result.authority += ":" + result.password;
        result.authority += "@";
    }
    result.authority += result.host;
    if (result.port != 0)
        result.authority += ":" + std::to_string(result.port);

    result.pathEtc = result.path;
    if (!result.query.empty())
        result.pathEtc += "?" + result.query;
    if (!result.fragment.empty())
        result.pathEtc += "#" + result.fragment;

    if (!result.host.empty() && result.host[0] == '[')
        result.hostName = result.host.size() >= 2 ? result.host.substr(1, result.host.size() - 2) : std::string();
    else
        result.hostName = result.host;
    return result;
}

} // namespace network
} // namespace e2d
