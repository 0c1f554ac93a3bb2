#pragma once
// A virtual X server (Xvfb) for the tests that need an X display (the GLFW
// window): started on the first call on a display number it picks itself,
// kept for the rest of the process and ended when the process exits (or
// dies). Nothing else of the process changes: tests point DISPLAY at it
// themselves, for as long as they need it.

#include <string>

namespace e2d::test {

class VirtualXServer {
public:
    // The server's display name (":N"); "" with *problem filled when no
    // server could be started (no Xvfb on the machine, or it did not come up
    // within 20 s).
    static std::string display(std::string* problem);

    // Asks every top-level window of the process `pid` on the server to
    // close, as a window manager's close button does (a WM_DELETE_WINDOW
    // message). False with *problem when there is no server or the process
    // has no window there (yet).
    static bool closeWindowsOf(int pid, std::string* problem);
};

} // namespace e2d::test
