#include "platform/linux/WindowBackend.h"

#include "base/Log.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace e2d {

namespace {

int s_loggedBackend = -1;

int windowbackendKeepModule(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0] != '\0') {
        // Opened again without loading anything, so the module is never
        // unloaded, then let go of that handle.
        void* handle = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        if (handle)
            dlclose(handle);
    }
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
        // Shown on one line of the log: at most 64 bytes, control bytes as '?'.
        std::string shown;
        for (const char* c = value; *c && shown.size() < 64; ++c)
            shown += static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? '?' : *c;
        if (std::strlen(value) > shown.size())
            shown += "...";
        *error = "E2D_WINDOW_BACKEND is '" + shown + "', which names no window backend (use sdl or glfw)";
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
    dl_iterate_phdr(windowbackendKeepModule, nullptr);
}

} // namespace e2d
