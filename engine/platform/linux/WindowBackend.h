#pragma once
// The window library that makes this port's windows, as E2D_WINDOW_BACKEND
// names it: "sdl" (SDL2, also when the variable is unset or empty) or "glfw",
// in any mix of upper and lower case. Any other value names no backend, and
// no window is made until it is corrected. The backend in use is logged with
// the first window made on it.

#include <string>

namespace e2d {

class WindowBackend {
public:
    enum class Kind { SDL, GLFW };

    // The backend the setting names; false, with *error saying what is wrong
    // and what is accepted, for a value that names none.
    static bool fromSetting(const char* value, Kind* kind, std::string* error);
    // The same for E2D_WINDOW_BACKEND in the environment.
    static bool fromEnvironment(Kind* kind, std::string* error);
    static const char* name(Kind kind);
    // Logs "windows are made with <name>" when a window is first made with
    // this backend (again only after windows were made with the other one).
    static void noteInUse(Kind kind);
    // Keeps every module loaded so far for the life of the process; called as
    // a backend is shut down. Both unload the GL libraries they opened, and
    // with them the driver and what it brought in: the driver's process-wide
    // blocks would then lie in unmapped memory, where the leak checker can
    // neither reach nor name them, and a later window would load the whole
    // driver again.
    static void keepLoadedModules();
};

} // namespace e2d
