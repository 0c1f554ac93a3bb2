#pragma once
// One fuzz input as a URL a page or script hands the Linux web view: the
// navigation is decided exactly one way, a URL past the length bound is
// refused unasked, a bridge-scheme URL only goes to the bridge (never
// asked), any other is asked once with the URL unchanged and the answer
// holds, and a file URL built from the bytes holds only URL-safe characters;
// the file check reaches no file when no folder is allowed, a query or
// fragment never changes its answer, and a string page's base is reached
// wherever its file would be. Shared by the libFuzzer target and the
// corpus replay test.

#include "platform/linux/webview-guard/FileReach.h"
#include "platform/linux/webview/WebViewLinux.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::string runWebNavigationInput(const uint8_t* data, size_t size)
{
    using e2d::WebViewLinux;
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string scheme = WebViewLinux::schemeOf(url);
    if (url.size() > WebViewLinux::kMaxURLLength) {
        // Past the bound a URL goes nowhere: not bridged, not asked about, not loaded.
        int asks = 0;
        const WebViewLinux::Decision decision = WebViewLinux::decideNavigation(url, "bridge", [&](const std::string&) {
            ++asks;
            return true;
        });
        if (decision != WebViewLinux::Decision::REFUSE || asks != 0)
            return "a URL past the length bound was bridged, asked about or loaded";
    }
    for (const bool answer : {true, false}) {
        if (url.size() > WebViewLinux::kMaxURLLength)
            break;
        int asks = 0;
        std::string askedWith;
        auto ask = [&](const std::string& u) {
            ++asks;
            askedWith = u;
            return answer;
        };
        const WebViewLinux::Decision decision = WebViewLinux::decideNavigation(url, "bridge", ask);
        if ((decision == WebViewLinux::Decision::BRIDGE) != (scheme == "bridge"))
            return "bridge scheme and bridge decision disagree";
        if (decision == WebViewLinux::Decision::BRIDGE) {
            if (asks != 0)
                return "a bridge URL was asked about";
            continue;
        }
        if (url.empty()) {
            if (asks != 0 || decision != WebViewLinux::Decision::LOAD)
                return "an empty URL was asked about or refused";
            continue;
        }
        if (asks != 1 || askedWith != url)
            return "a navigation was asked " + std::to_string(asks) + " times or with another URL";
        if ((decision == WebViewLinux::Decision::LOAD) != answer)
            return "the answer did not hold";
    }
    // A bridge scheme that is no scheme bridges nothing.
    const WebViewLinux::Decision unasked =
        url.size() > WebViewLinux::kMaxURLLength ? WebViewLinux::Decision::REFUSE : WebViewLinux::Decision::LOAD;
    if (WebViewLinux::decideNavigation(url, "no scheme", nullptr) != unasked)
        return "an invalid bridge scheme matched";
    if (url.size() <= WebViewLinux::kMaxURLLength) {
        const bool fileScheme = scheme == "file";
        if (e2d::webviewFileReachable(url, {}) == fileScheme)
            return "with no folder allowed a file URL was reached, or another URL was not";
        const std::vector<std::string> everything = {"/"};
        const bool reached = e2d::webviewFileReachable(url, everything);
        if (url.find_first_of("?#") == std::string::npos &&
            (e2d::webviewFileReachable(url + "?x=1", everything) != reached ||
             e2d::webviewFileReachable(url + "#top", everything) != reached))
            return "a query or a fragment changed which file is reached";
        // A string page's base is reached wherever its file would be, and a
        // URL that is no file URL always.
        if (reached && !e2d::webviewStringBaseReachable(url, everything))
            return "a reachable file was refused as a string page's base";
        if (!fileScheme && !e2d::webviewStringBaseReachable(url, {}))
            return "a URL that is no file URL was refused as a string page's base";
    }
    for (unsigned char c : WebViewLinux::fileURLForPath(url)) {
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#')
            return "a file URL holds an unescaped byte";
    }
    return "";
}
