#pragma once
// The device's battery and the orientation of its status bar, with change
// notifications. The battery reads as unknown (level -1, state UNKNOWN)
// while monitoring is off and on machines without one. Observers run on the
// main thread, in the order they were added.
//
// Linux: the battery comes from the power-supply class in sysfs, read each
// time it is asked for; the port posts no battery notifications of its own
// (callers that want fresh readings poll). The status bar is landscape
// (right) unless set otherwise. Main thread only.

#include <functional>
#include <map>
#include <string>

namespace e2d {

class DeviceStatus {
public:
    enum class BatteryState : int { UNKNOWN = 0, UNPLUGGED = 1, CHARGING = 2, FULL = 3 };
    enum class InterfaceOrientation : int {
        UNKNOWN = 0,
        PORTRAIT = 1,
        PORTRAIT_UPSIDE_DOWN = 2,
        LANDSCAPE_RIGHT = 3,
        LANDSCAPE_LEFT = 4,
    };
    using Observer = std::function<void()>;

    static DeviceStatus* getInstance();
    static void destroyInstance();

    void setBatteryMonitoringEnabled(bool enabled) { _batteryMonitoring = enabled; }
    bool isBatteryMonitoringEnabled() const { return _batteryMonitoring; }
    // 0 to 1, or -1 when unknown.
    float getBatteryLevel() const;
    BatteryState getBatteryState() const;

    InterfaceOrientation getStatusBarOrientation() const { return _orientation; }
    // Notifies the orientation observers when the orientation changes.
    void setStatusBarOrientation(InterfaceOrientation orientation);

    // Observer ids are positive; removing an unknown id does nothing.
    int addBatteryObserver(Observer observer);
    int addOrientationObserver(Observer observer);
    void removeObserver(int id);
    // Tells the battery observers that the level or state changed.
    void notifyBatteryChanged();

    // The folder of the power-supply devices ("/sys/class/power_supply").
    void setPowerSupplyDirectory(const std::string& directory) { _powerSupplyDirectory = directory; }

private:
    DeviceStatus() = default;
    struct Reading {
        float level = -1.0f;
        BatteryState state = BatteryState::UNKNOWN;
    };
    // The first battery found; unknown values without one.
    Reading readBattery() const;
    void notify(const std::map<int, Observer>& observers);

    bool _batteryMonitoring = false;
    InterfaceOrientation _orientation = InterfaceOrientation::LANDSCAPE_RIGHT;
    std::string _powerSupplyDirectory = "/sys/class/power_supply";
    std::map<int, Observer> _batteryObservers;
    std::map<int, Observer> _orientationObservers;
    int _nextObserverId = 1;
};

} // namespace e2d
