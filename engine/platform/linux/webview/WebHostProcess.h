#pragma once
// A web view's host program (e2d-webview-host) as a child process of the
// game: found, started with one end of a socket as its file 3, watched
// (whether it ended, its resident size) and ended. Nothing here waits on
// it: an ended host is reaped on later frames (ticked by a hidden native
// view while any is left). A host asked to leave (its socket closed) has
// kQuitGraceSeconds to do so; then, or at once when it is ended for
// misbehaving, it is told to end now (SIGTERM, which it handles off its main
// loop: it ends and reaps the processes it started, even when that loop is
// stuck or it was stopped), and kQuitGraceSeconds later it is killed with
// them. As the game ends (exit, or main returning) every host still there
// is told to end now and waited for, up to kQuitGraceSeconds (then killed),
// so none is killed halfway through its end by the game's going. Main
// thread only.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace e2d {

class WebHostProcess {
public:
    // How long a host asked to end (its socket closed) may take.
    static constexpr double kQuitGraceSeconds = 5.0;
    static constexpr const char* kProgramName = "e2d-webview-host";

    // The host program: the one a test named, else the one beside this
    // program's executable, else the one where the build put it.
    static std::string programPath();
    // Names another program (tests); empty puts the search back.
    static void setProgramPath(const std::string& path);

    WebHostProcess() = default;
    // Ends the host, if it still runs, as end(false) does.
    ~WebHostProcess();
    WebHostProcess(const WebHostProcess&) = delete;
    WebHostProcess& operator=(const WebHostProcess&) = delete;

    // Starts `program` with the other end of a new socket; `socket` is the
    // game's end (non-blocking, closed on exec). False, with why, when the
    // socket cannot be made or the program cannot be run.
    bool start(const std::string& program, int& socket, std::string& why);
    pid_t pid() const { return _pid; }
    // Whether the host has ended (and been reaped), and how: "exited with
    // status N" or "was killed by signal N".
    bool hasEnded(std::string& how);
    // The host's resident bytes (0 once it is gone).
    std::size_t residentBytes() const;
    // Hands the host over to be reaped: told to end now (`now`), or given
    // kQuitGraceSeconds to leave by itself first.
    void end(bool now);

    // Whether `program --check` says the browser engine starts on this
    // machine (waited for, up to `seconds`); false with why.
    static bool check(const std::string& program, double seconds, std::string& why);

private:
    pid_t _pid = 0;
};

} // namespace e2d
