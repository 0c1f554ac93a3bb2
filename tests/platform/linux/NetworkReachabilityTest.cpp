// Reachability from generated route tables and interface folders.

#include "platform/NetworkReachability.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {

namespace {

using Status = NetworkReachability::Status;

// The route table starts with this heading line, which the reader has to pass over without taking
// it for a route.
const char* const kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One made-up network interface: its folder name and the contents of its two files under
// sys/class/net.
struct Link {
    const char* name;
    const char* operstate;
    const char* type; // the link type number
};

class NetworkReachabilityTest : public ::testing::Test {
protected:
    // The roots belong to the class, not to an object, so without this a later caller would still
    // look into this test's folders.
    void TearDown() override { NetworkReachability::setSystemRoots("", ""); }

    // Writes both route tables and the interface files into a temporary tree, points the class at
    // it and asks for the status. The tree is local to this call, so the status must be read
    // before returning.
    Status statusWith(const std::string& routes, const std::string& routes6, const std::vector<Link>& links)
    {
        test::TempTree tree;
        tree.write("proc/net/route", kRouteHeader + routes);
        tree.write("proc/net/ipv6_route", routes6);
        for (const Link& link : links) {
            tree.write(std::string("sys/class/net/") + link.name + "/operstate", std::string(link.operstate) + "\n");
            tree.write(std::string("sys/class/net/") + link.name + "/type", std::string(link.type) + "\n");
        }
        NetworkReachability::setSystemRoots(tree.path("proc"), tree.path("sys"));
        return NetworkReachability::currentStatus();
    }
};

// Destination and mask are both zero, which matches every address and makes this a default route.
// Flags 0003 mean up (bit 0) and through a gateway (bit 1).
std::string defaultRoute(const char* iface, const char* flags = "0003")
{
    return std::string(iface) + "\t00000000\t010200C0\t" + flags + "\t0\t0\t0\t00000000\t0\t0\t0\n";
}

// A non-zero destination with a 24-bit mask and no gateway: it reaches only its own subnet, so it
// is no way out to the internet.
std::string localRoute(const char* iface)
{
    return std::string(iface) + "\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
}

// The IPv6 table has no heading and other columns: an all-zero destination with prefix length 00
// is the default route, the flags are the ninth field and the interface name comes last.
std::string defaultRoute6(const char* iface)
{
    return std::string(32, '0') + " 00 " + std::string(32, '0') +
           " 00 fe800000000000000000000000000001 00000400 "
           "00000001 00000000 00000003 " +
           iface + "\n";
}

TEST_F(NetworkReachabilityTest, DefaultRoutesDecide)
{
    // Type 1 stands for a local network, wired or wireless, while 519 and 65534 are expected to
    // count as mobile data. The state "unknown" is good enough for usb0; "down" is not.
    const Link eth{"eth0", "up", "1"};
    const Link wifi{"wlan0", "up", "1"};
    const Link modem{"wwan0", "up", "519"};
    const Link rawIp{"usb0", "unknown", "65534"};
    const Link ethDown{"eth0", "down", "1"};
    EXPECT_EQ(statusWith("", "", {}), Status::NOT_REACHABLE);
    EXPECT_EQ(statusWith(localRoute("eth0"), "", {eth}), Status::NOT_REACHABLE);
    EXPECT_EQ(statusWith(defaultRoute("eth0"), "", {eth}), Status::REACHABLE_VIA_WIFI);
    EXPECT_EQ(statusWith(defaultRoute("wlan0"), "", {wifi}), Status::REACHABLE_VIA_WIFI);
    EXPECT_EQ(statusWith(defaultRoute("wwan0"), "", {modem}), Status::REACHABLE_VIA_WWAN);
    EXPECT_EQ(statusWith(defaultRoute("usb0"), "", {rawIp}), Status::REACHABLE_VIA_WWAN);
    // A local network wins over mobile data, whatever the order.
    EXPECT_EQ(statusWith(defaultRoute("wwan0") + defaultRoute("wlan0"), "", {modem, wifi}), Status::REACHABLE_VIA_WIFI);
    // The default route is still in the table, but its interface is down, so the route alone is
    // not enough.
    EXPECT_EQ(statusWith(defaultRoute("eth0"), "", {ethDown}), Status::NOT_REACHABLE);
    // A route that is not up (flag bit 0 clear) does not count.
    EXPECT_EQ(statusWith(defaultRoute("eth0", "0002"), "", {eth}), Status::NOT_REACHABLE);
    EXPECT_EQ(statusWith("", defaultRoute6("eth0"), {eth}), Status::REACHABLE_VIA_WIFI);
    // Loopback never leads off the machine, so even a default route through it does not count.
    EXPECT_EQ(statusWith("", defaultRoute6("lo"), {{"lo", "unknown", "772"}}), Status::NOT_REACHABLE);
}

TEST_F(NetworkReachabilityTest, InterfaceNamesThatAreNotNamesAreIgnored)
{
    // Interface names become part of a path, and "..", or a name with a slash, would lead out of
    // the interface folder.
    EXPECT_EQ(statusWith(defaultRoute("..") + defaultRoute("a/b"), "", {}), Status::NOT_REACHABLE);
    // Broken lines in either table are skipped one by one, so the good route after them still
    // decides.
    EXPECT_EQ(statusWith("garbage line\n\t\t\n" + defaultRoute("eth0"), "short\n", {{"eth0", "up", "1"}}),
              Status::REACHABLE_VIA_WIFI);
}

} // namespace

} // namespace e2d
