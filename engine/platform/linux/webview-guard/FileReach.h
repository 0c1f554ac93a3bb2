#pragma once
// The one answer to "may a web page reach the file this URL names?", shared
// by the web view (navigations) and the request guard inside its web
// processes (every other request). GLib only, so the guard, which runs in
// the browser engine's processes, can use it as well.

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace e2d {

// True unless `url` is a file URL whose file (symbolic links followed) is
// not one of `folders` (real paths) or below one. The file is what comes
// before a query or a fragment (an escaped '?' or '#' belongs to the name);
// a file of another machine, or one that is not there, is never reached.
inline bool webviewFileReachable(const std::string& url, const std::vector<std::string>& folders)
{
    if (g_ascii_strncasecmp(url.c_str(), "file:", 5) != 0)
        return true;
    const std::string file = url.substr(0, url.find_first_of("?#"));
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(file.c_str(), &host, nullptr);
    const bool local = path && (!host || !*host || std::strcmp(host, "localhost") == 0);
    char* resolved = local ? ::realpath(path, nullptr) : nullptr;
    g_free(path);
    g_free(host);
    if (!resolved)
        return false;
    const std::string real = resolved;
    std::free(resolved);
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        if (real == folder)
            return true;
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        if (real.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

} // namespace e2d
