#pragma once
// One fuzz input through the URI parser: whatever parses must describe
// itself consistently, and the URI rebuilt from its parts must parse to the
// same parts. Shared by the libFuzzer target and the corpus replay test.

#include "network/ParsedUri.h"

#include <cstddef>
#include <cstdint>
#include <string>

// "" when the input behaved, else what went wrong.
inline std::string runParsedUriInput(const uint8_t* data, size_t size)
{
    using e2d::network::ParsedUri;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ParsedUri uri = ParsedUri::parse(text);
    if (!uri.valid)
        return "";
    if (uri.pathEtc.compare(0, uri.path.size(), uri.path) != 0)
        return "pathEtc does not start with the path";
    if (uri.path.find_first_of("?#") != std::string::npos || uri.query.find('#') != std::string::npos)
        return "path or query holds a delimiter";
    if (uri.secure != (uri.scheme == "https" || uri.scheme == "wss"))
        return "secure flag disagrees with the scheme";
    if (!uri.hasAuthority && !(uri.host.empty() && uri.port == 0 && uri.authority.empty()))
        return "authority parts without an authority";
    if (!uri.host.empty() && uri.host[0] == '[' && uri.hostName != uri.host.substr(1, uri.host.size() - 2))
        return "IPv6 host name is not the bracketed text";
    if (uri.scheme.empty() || !uri.hasAuthority)
        return "";
    const ParsedUri again = ParsedUri::parse(uri.scheme + "://" + uri.authority + uri.pathEtc);
    if (!again.valid)
        return "rebuilt URI does not parse";
    if (again.scheme != uri.scheme || again.userName != uri.userName || again.password != uri.password ||
        again.host != uri.host || again.port != uri.port || again.path != uri.path || again.query != uri.query ||
        again.fragment != uri.fragment)
        return "rebuilt URI parses to other parts";
    return "";
}
