// The battery of a Linux machine: the first power supply of type "Battery"
// under the power-supply folder, its "capacity" (percent) and "status".

#include "platform/DeviceStatus.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace e2d {

namespace {

// sysfs attributes are one short line; nothing longer is trusted.
bool deviceStatusReadLine(const std::string& path, std::string& line)
{
    std::ifstream in(path);
    if (!in)
        return false;
    // getline stores at most 63 characters plus the terminator, so a longer line is cut there.
    char buffer[64] = {};
    in.getline(buffer, sizeof(buffer));
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return true;
}

// The comparison is exact and case-sensitive. A battery that is plugged in but "Not charging"
// counts as UNPLUGGED, and an empty or unlisted word gives UNKNOWN.
DeviceStatus::BatteryState deviceStatusState(const std::string& status)
{
    if (status == "Charging")
        return DeviceStatus::BatteryState::CHARGING;
    if (status == "Discharging" || status == "Not charging")
        return DeviceStatus::BatteryState::UNPLUGGED;
    if (status == "Full")
        return DeviceStatus::BatteryState::FULL;
    return DeviceStatus::BatteryState::UNKNOWN;
}

} // namespace

DeviceStatus::Reading DeviceStatus::readBattery() const
{
    Reading reading;
    DIR* dir = opendir(_powerSupplyDirectory.c_str());
    if (!dir)
        return reading;
    // The first supply of type "Battery" ends the search even if its capacity or status cannot be
    // read; those fields then keep the defaults of Reading. With several batteries, the order of
    // readdir decides which one is reported.
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Skips "." and ".." along with hidden entries.
        if (name.empty() || name[0] == '.')
            continue;
        const std::string base = _powerSupplyDirectory + "/" + name + "/";
        std::string type, capacity, status;
        if (!deviceStatusReadLine(base + "type", type) || type != "Battery")
            continue;
        if (deviceStatusReadLine(base + "capacity", capacity) && !capacity.empty()) {
            char* end = nullptr;
            const long percent = std::strtol(capacity.c_str(), &end, 10);
            // "87" gives a level of 0.87, while "87%" or "120" leaves the level at its default.
            if (end && *end == '\0' && percent >= 0 && percent <= 100)
                reading.level = static_cast<float>(percent) / 100.0f;
        }
        if (deviceStatusReadLine(base + "status", status))
            reading.state = deviceStatusState(status);
        break;
    }
    // Both ways out of the loop arrive here, so a return added inside it would leak the directory
    // handle.
    closedir(dir);
    return reading;
}

} // namespace e2d
