#pragma once
// How a URL's scheme is read and a bridge call told apart, shared by the web
// view (WebViewLinux) and its host program, which decides the page's
// navigations. Standard library only.

#include <cctype>
#include <string>

namespace e2d {

// The scheme of a URL (the part before ':'), lower case; empty when it has none.
inline std::string webviewSchemeOf(const std::string& url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::string();
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::string();
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// Whether `url` calls the bridge of scheme `jsScheme`. Schemes compare
// without regard to case; a bridge scheme that is no valid scheme matches
// nothing.
inline bool webviewIsBridgeCall(const std::string& url, const std::string& jsScheme)
{
    const std::string bridge = webviewSchemeOf(jsScheme + ":");
    return !bridge.empty() && webviewSchemeOf(url) == bridge;
}

} // namespace e2d
