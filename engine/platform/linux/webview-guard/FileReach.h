#pragma once
// The one answer to "may a web page reach the file this URL names?", shared
// by the web view (navigations) and the request guard inside its web
// processes (every other request). GLib only, so the guard, which runs in
// the browser engine's processes, can use it as well.

#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace e2d {

// True when the file at `path` (symbolic links followed) is one of
// `folders` (real paths) or below one; a file that is not there never is.
inline bool webviewPathInside(const char* path, const std::vector<std::string>& folders)
{
    char* resolved = path ? ::realpath(path, nullptr) : nullptr;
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

// Whether `url` is a file URL, the only kind the folders restrict.
inline bool webviewIsFileURL(const std::string& url)
{
    return g_ascii_strncasecmp(url.c_str(), "file:", 5) == 0;
}

// True unless `url` is a file URL whose file is not inside `folders` (as
// webviewPathInside says). The file is what comes before a query or a
// fragment (an escaped '?' or '#' belongs to the name); a file of another
// machine is never reached.
inline bool webviewFileReachable(const std::string& url, const std::vector<std::string>& folders)
{
    if (!webviewIsFileURL(url))
        return true;
    const std::string file = url.substr(0, url.find_first_of("?#"));
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(file.c_str(), &host, nullptr);
    const bool local = path && (!host || !*host || std::strcmp(host, "localhost") == 0);
    const bool inside = local && webviewPathInside(path, folders);
    g_free(path);
    g_free(host);
    return inside;
}

// The base URL of a page the program gave as a string: the engine asks for
// it without reading it, but a page framing it ("." ) would have the engine
// read what is there. Reachable when nothing is at its path, or what is
// there (symbolic links followed) is inside `folders`.
inline bool webviewStringBaseReachable(const std::string& url, const std::vector<std::string>& folders)
{
    if (webviewFileReachable(url, folders))
        return true;
    if (!webviewIsFileURL(url))
        return false;
    gchar* path = g_filename_from_uri(url.substr(0, url.find_first_of("?#")).c_str(), nullptr, nullptr);
    struct stat entry {};
    const bool nothingThere = path && ::lstat(path, &entry) != 0;
    g_free(path);
    return nothingThere;
}

} // namespace e2d
