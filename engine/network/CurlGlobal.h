#pragma once
// The transfer library's process-wide set-up. It must run before the first
// transfer thread starts, so every class that starts one calls ensure() on
// the main thread first. Never torn down: workers may outlive everything.
// It also ignores SIGPIPE unless the application handles it already.

namespace e2d {
namespace network {

class CurlGlobal {
public:
    static void ensure();
};

} // namespace network
} // namespace e2d
