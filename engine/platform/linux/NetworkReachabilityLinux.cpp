#include "platform/NetworkReachability.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2d {

namespace {

std::string s_reachabilityProcRoot = "/proc";
std::string s_reachabilitySysRoot = "/sys";

// Route tables list every route of the machine; a few thousand lines is
// already far more than a client has.
constexpr int kMaxRouteLines = 4096;
// ARPHRD_NONE and ARPHRD_RAWIP: links without a hardware header, as mobile
// modems present themselves.
constexpr int kRawIpLinkTypes[] = {0xFFFE, 519};

// Interface names come from kernel tables; they also become path parts.
bool reachabilityIsInterfaceName(const std::string& name)
{
    if (name.empty() || name.size() > 15 || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != '@')
            return false;
    }
    return true;
}

std::string reachabilityReadWord(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word.size() > 64 ? std::string() : word;
}

// Interfaces that carry a default route, from both route tables.
std::vector<std::string> reachabilityDefaultRouteInterfaces()
{
    std::vector<std::string> interfaces;
    std::string line;
    {
        // Iface Destination Gateway Flags ...; flag 0x1 is "route is up".
        std::ifstream in(s_reachabilityProcRoot + "/net/route");
        int lines = 0;
        std::getline(in, line); // header
        while (lines++ < kMaxRouteLines && std::getline(in, line)) {
            std::istringstream fields(line);
            std::string iface, destination, gateway, flags;
            if (!(fields >> iface >> destination >> gateway >> flags))
                continue;
            const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
            if (destination == "00000000" && (flagBits & 0x1) && reachabilityIsInterfaceName(iface))
                interfaces.push_back(iface);
        }
    }
    {
        // destination prefix-length source source-length next-hop metric refs use flags iface
        std::ifstream in(s_reachabilityProcRoot + "/net/ipv6_route");
        int lines = 0;
        while (lines++ < kMaxRouteLines && std::getline(in, line)) {
            std::istringstream fields(line);
            std::string destination, prefix, source, sourcePrefix, nextHop, metric, refs, use, flags, iface;
            if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refs >> use >>
                  flags >> iface))
                continue;
            const unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
            if (destination == std::string(32, '0') && prefix == "00" && (flagBits & 0x1) && iface != "lo" &&
                reachabilityIsInterfaceName(iface))
                interfaces.push_back(iface);
        }
    }
    return interfaces;
}

bool reachabilityIsUp(const std::string& iface)
{
    // "unknown" is what point-to-point and many virtual links report while working.
    const std::string state = reachabilityReadWord(s_reachabilitySysRoot + "/class/net/" + iface + "/operstate");
    return state == "up" || state == "unknown";
}

bool reachabilityIsMobile(const std::string& iface)
{
    if (iface.compare(0, 4, "wwan") == 0 || iface.compare(0, 5, "rmnet") == 0)
        return true;
    const std::string type = reachabilityReadWord(s_reachabilitySysRoot + "/class/net/" + iface + "/type");
    if (type.empty())
        return false;
    const long linkType = std::strtol(type.c_str(), nullptr, 10);
    for (int rawIp : kRawIpLinkTypes) {
        if (linkType == rawIp)
            return true;
    }
    return false;
}

} // namespace

void NetworkReachability::setSystemRoots(const std::string& procRoot, const std::string& sysRoot)
{
    s_reachabilityProcRoot = procRoot.empty() ? "/proc" : procRoot;
    s_reachabilitySysRoot = sysRoot.empty() ? "/sys" : sysRoot;
}

NetworkReachability::Status NetworkReachability::currentStatus()
{
    Status status = Status::NOT_REACHABLE;
    for (const std::string& iface : reachabilityDefaultRouteInterfaces()) {
        if (!reachabilityIsUp(iface))
            continue;
        // A local network beats mobile data, as a phone prefers Wi-Fi.
        if (!reachabilityIsMobile(iface))
            return Status::REACHABLE_VIA_WIFI;
        status = Status::REACHABLE_VIA_WWAN;
    }
    return status;
}

} // namespace e2d
