#pragma once
// One fuzz input as a URL a page or script hands the Linux web view: the
// navigation is decided and reported exactly once, a bridge-scheme URL only
// reaches the JavaScript callback, only local kinds (file, about, data) can
// finish, and a file URL built from the bytes holds only URL-safe
// characters. Shared by the libFuzzer target and the corpus replay test.

#include "platform/linux/NativeOverlay.h"
#include "platform/linux/WebViewLinux.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string runWebNavigationInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    e2d::WebViewLinux view;
    view.setJavascriptInterfaceScheme("bridge");
    int reports = 0;
    std::string kind;
    std::string reported;
    auto record = [&](const char* what) {
        return [&, what](const std::string& u) {
            ++reports;
            kind = what;
            reported = u;
        };
    };
    view.didFinishLoading = record("finish");
    view.didFailLoading = record("fail");
    view.onJsCallback = record("js");
    view.loadUrl(url, false);
    e2d::NativeOverlay::tickAll();

    if (reports != 1)
        return "a navigation reported " + std::to_string(reports) + " times";
    const std::string scheme = e2d::WebViewLinux::schemeOf(url);
    if ((kind == "js") != (scheme == "bridge"))
        return "bridge scheme and JavaScript callback disagree";
    if (kind == "finish" && scheme != "file" && scheme != "about" && scheme != "data")
        return "a " + scheme + " URL finished loading without a browser";
    if (kind == "finish" && view.getCurrentURL() != url)
        return "the finished page is not the URL loaded";
    if (reported != url)
        return "the report names another URL";
    for (unsigned char c : e2d::WebViewLinux::fileURLForPath(url)) {
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#')
            return "a file URL holds an unescaped byte";
    }
    return "";
}
