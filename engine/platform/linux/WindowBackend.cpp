#include "platform/linux/WindowBackend.h"

#include "base/Log.h"
#include "base/StringUtils.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <strings.h>
#include <vector>

namespace e2d {

namespace {

int s_loggedBackend = -1;

int windowbackendNoteModule(dl_phdr_info* info, size_t, void* names)
{
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
    return 0;
}

} // namespace

bool WindowBackend::fromSetting(const char* value, Kind* kind, std::string* error)
{
    if (!value || !*value || strcasecmp(value, "sdl") == 0) {
        *kind = Kind::SDL;
        return true;
    }
    if (strcasecmp(value, "glfw") == 0) {
        *kind = Kind::GLFW;
        return true;
    }
    if (error) {
        // Shown on one line of the log, escaped as every echoed value is and
        // cut after 64 bytes.
        *error = "E2D_WINDOW_BACKEND is '" + StringUtils::forLog(value, 64) +
                 "', which names no window backend (use sdl or glfw)";
    }
    return false;
}

bool WindowBackend::fromEnvironment(Kind* kind, std::string* error)
{
    return fromSetting(std::getenv("E2D_WINDOW_BACKEND"), kind, error);
}

const char* WindowBackend::name(Kind kind)
{
    return kind == Kind::GLFW ? "GLFW" : "SDL2";
}

void WindowBackend::noteInUse(Kind kind)
{
    if (s_loggedBackend == static_cast<int>(kind))
        return;
    s_loggedBackend = static_cast<int>(kind);
    log("GLSurface: windows are made with %s (E2D_WINDOW_BACKEND)", name(kind));
}

void WindowBackend::keepLoadedModules()
{
    // The names first: the walk holds the loader's lock, which a dlopen
    // inside it would take in the other order than a thread loading a
    // library meanwhile.
    std::vector<std::string> names;
    dl_iterate_phdr(windowbackendNoteModule, &names);
    for (const std::string& name : names) {
        // Opened again without loading anything, so the module is never
        // unloaded, then that handle let go.
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    }
}

} // namespace e2d
