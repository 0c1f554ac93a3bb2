#pragma once
// Whether the Internet is reachable and through what kind of link, as seen
// from this machine alone: no packet is sent. Main thread only.
//
// Linux: reachable when a default route (IPv4 or IPv6) leaves through an
// interface that is up; a mobile-broadband interface ("wwan…", "rmnet…", or
// a raw-IP link) counts as mobile data, every other link (wireless or
// wired) as the local network.

#include <string>

namespace e2d {

class NetworkReachability {
public:
    enum class Status : int { NOT_REACHABLE = 0, REACHABLE_VIA_WIFI = 1, REACHABLE_VIA_WWAN = 2 };

    static Status currentStatus();

    // The folders read instead of "/proc" and "/sys" (tests); "" restores them.
    static void setSystemRoots(const std::string& procRoot, const std::string& sysRoot);
};

} // namespace e2d
