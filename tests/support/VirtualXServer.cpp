#include "support/VirtualXServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace e2d::test {

namespace {

pid_t s_server = -1;
std::string s_display;
std::string s_problem;

void virtualxEnd()
{
    if (s_server > 0) {
        kill(s_server, SIGTERM);
        int status = 0;
        waitpid(s_server, &status, 0);
        s_server = -1;
    }
}

// Starts Xvfb, which writes the display number it took to `-displayfd`
// once it accepts clients.
std::string virtualxStart(std::string* problem)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *problem = "no pipe for the virtual X server";
        return {};
    }
    // Everything the child needs is made before the fork: only system calls
    // run between it and the exec.
    const int writeEnd = fcntl(fds[1], F_DUPFD, 3); // without close-on-exec
    const std::string fd = std::to_string(writeEnd);
    const pid_t child = writeEnd < 0 ? -1 : fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        if (writeEnd >= 0)
            close(writeEnd);
        *problem = "cannot start a process for the virtual X server";
        return {};
    }
    if (child == 0) {
        // The server goes with the test program, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        // No reset when the last client leaves: a reset takes the server
        // away for as long as it takes to start again, which on a busy
        // machine is long enough for the next test's window to be refused.
        execlp("Xvfb", "Xvfb", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset", "-displayfd", fd.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(writeEnd);
    close(fds[1]);
    s_server = child;
    std::atexit(virtualxEnd);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    // A loaded machine compiles the server's keyboard map slowly.
    for (int waited = 0; waited < 20000;) {
        const int ready = poll(&readable, 1, 100);
        waited += 100;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        virtualxEnd();
        *problem = "no virtual X server (Xvfb missing, or it did not start within 20 s)";
        return {};
    }
    return ":" + number;
}

} // namespace

std::string VirtualXServer::display(std::string* problem)
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        s_display = virtualxStart(&s_problem);
    }
    if (s_display.empty() && problem)
        *problem = s_problem;
    return s_display;
}

bool VirtualXServer::closeWindowsOf(int pid, std::string* problem)
{
    const std::string name = display(problem);
    if (name.empty())
        return false;
    Display* x = XOpenDisplay(name.c_str());
    if (!x) {
        if (problem)
            *problem = "cannot open the virtual X display " + name;
        return false;
    }
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    // The process's windows: the root's children (no window manager
    // reparents them here) that name it as their owner.
    std::vector<Window> windows;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &value) == Success &&
                value && format == 32 && items == 1 &&
                static_cast<int>(*reinterpret_cast<unsigned long*>(value)) == pid)
                windows.push_back(children[i]);
            if (value)
                XFree(value);
        }
        if (children)
            XFree(children);
    }
    for (const Window window : windows) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &event);
    }
    XSync(x, False);
    XCloseDisplay(x);
    if (windows.empty() && problem)
        *problem = "no window of process " + std::to_string(pid) + " on " + name;
    return !windows.empty();
}

} // namespace e2d::test
