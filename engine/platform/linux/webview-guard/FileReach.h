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

// The local path a file URL names (what comes before a query or a
// fragment: an escaped '?' or '#' belongs to the name); null for a file of
// another machine or no file URL. Freed with g_free.
inline gchar* webviewLocalPath(const std::string& url)
{
    const std::string file = url.substr(0, url.find_first_of("?#"));
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(file.c_str(), &host, nullptr);
    const bool local = path && (!host || !*host || std::strcmp(host, "localhost") == 0);
    g_free(host);
    if (!local) {
        g_free(path);
        return nullptr;
    }
    return path;
}

// True unless `url` is a file URL whose file is not inside `folders` (as
// webviewPathInside says) or is a folder: the engine would show a folder's
// listing, which names (and links to) whatever its links lead to. A file of
// another machine is never reached.
inline bool webviewFileReachable(const std::string& url, const std::vector<std::string>& folders)
{
    if (!webviewIsFileURL(url))
        return true;
    gchar* path = webviewLocalPath(url);
    struct stat entry {};
    const bool reached =
        path && webviewPathInside(path, folders) && !(::stat(path, &entry) == 0 && S_ISDIR(entry.st_mode));
    g_free(path);
    return reached;
}

// The base URL of a page the game gave as a string, asked for as the
// page loads: the engine does not read it. Reachable when nothing is at its
// path, or what is there (symbolic links followed) is inside `folders`, a
// folder included; a page framing it later (".") is an ordinary file URL.
inline bool webviewStringBaseReachable(const std::string& url, const std::vector<std::string>& folders)
{
    if (!webviewIsFileURL(url))
        return true;
    gchar* path = webviewLocalPath(url);
    struct stat entry {};
    const bool reached = path && (webviewPathInside(path, folders) || ::lstat(path, &entry) != 0);
    g_free(path);
    return reached;
}

} // namespace e2d
