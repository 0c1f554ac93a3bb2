// The tether: a library the view's host preloads into every process the
// browser engine starts below it (LD_PRELOAD), so that none outlives the
// process that started it. The kernel kills a process whose parent ends
// when it asked for that (the parent-death signal), but the engine's
// processes do not ask, and a process that is busy (a page spinning in a
// script) notices its host's end only seconds later, if at all. So before
// the process runs any of its own code this asks for SIGKILL at its
// parent's end, for every process the host's processes start in turn.
//
// The parent variable (TetherContract.h) names the process that started
// this one; a process whose parent is another (the one named ended before
// the request could be made, or it was never the parent) ends at once.
// Each process names itself there for the processes it starts; one that
// finds itself named is tethered already and runs on. A process started
// without the variable (not below a view's host) is left alone.
//
// The engine's web processes, where the pages' own code runs (their scripts
// and workers), also lower their priority here, by the amount the host
// names, before any of their threads is made: every thread inherits it, so
// while the game wants a processor it has it before a page's work.

#include "platform/linux/webview-tether/TetherContract.h"

#include <errno.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace e2d::tether;

// A web process lowers its priority by the amount named.
void lowerPagePriority()
{
    const char* named = std::getenv(kPageNiceVariable);
    if (!named || std::strncmp(program_invocation_short_name, kWebProcessName, std::strlen(kWebProcessName)) != 0)
        return;
    char* end = nullptr;
    const long increment = std::strtol(named, &end, 10);
    if (end != named && *end == '\0' && increment >= 1 && increment <= kMaxPageNice)
        ::nice(static_cast<int>(increment));
}

__attribute__((constructor)) void tetherToParent()
{
    const char* named = std::getenv(kParentVariable);
    if (!named)
        return;
    char* end = nullptr;
    const long parent = std::strtol(named, &end, 10);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // This process named itself: it is tethered already, and its parent was
    // checked then (the tether loaded a second time, from another file, or
    // a program it replaced itself with; the request outlives that).
    if (end != named && *end == '\0' && parent == static_cast<long>(::getpid()))
        return;
    // Checked after the request: a parent ending between the two is seen
    // here, one ending later is the kernel's to act on.
    if (end == named || *end != '\0' || parent <= 1 || ::getppid() != static_cast<pid_t>(parent))
        _exit(1);
    char self[24];
    std::snprintf(self, sizeof(self), "%ld", static_cast<long>(::getpid()));
    // Only this thread runs yet: the environment is safe to change.
    ::setenv(kParentVariable, self, 1);
    lowerPagePriority();
}

} // namespace
