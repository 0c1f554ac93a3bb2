/*
 * Answers battery and orientation queries from one instance made on first use, and calls back
 * observers on changes. Both observer maps draw their ids from one counter, so an id names one
 * observer across the two and removeObserver can erase from both.
 */
#include "platform/DeviceStatus.h"

#include <vector>

namespace e2d {

namespace {
DeviceStatus* s_deviceStatus = nullptr;
} // namespace

DeviceStatus* DeviceStatus::getInstance()
{
    if (!s_deviceStatus)
        s_deviceStatus = new DeviceStatus();
    return s_deviceStatus;
}

void DeviceStatus::destroyInstance()
{
    delete s_deviceStatus;
    s_deviceStatus = nullptr;
}

float DeviceStatus::getBatteryLevel() const
{
    // The battery is read afresh on each call, so level and state may come from different
    // readings.
    return _batteryMonitoring ? readBattery().level : -1.0f;
}

DeviceStatus::BatteryState DeviceStatus::getBatteryState() const
{
    return _batteryMonitoring ? readBattery().state : BatteryState::UNKNOWN;
}

void DeviceStatus::setStatusBarOrientation(InterfaceOrientation orientation)
{
    // Setting the same orientation again notifies nobody.
    if (orientation == _orientation)
        return;
    _orientation = orientation;
    notify(_orientationObservers);
}

int DeviceStatus::addBatteryObserver(Observer observer)
{
    const int id = _nextObserverId++;
    _batteryObservers[id] = std::move(observer);
    return id;
}

int DeviceStatus::addOrientationObserver(Observer observer)
{
    const int id = _nextObserverId++;
    _orientationObservers[id] = std::move(observer);
    return id;
}

void DeviceStatus::removeObserver(int id)
{
    _batteryObservers.erase(id);
    _orientationObservers.erase(id);
}

void DeviceStatus::notifyBatteryChanged()
{
    notify(_batteryObservers);
}

void DeviceStatus::notify(const std::map<int, Observer>& observers)
{
    // Observers may add or remove observers: call a snapshot.
    std::vector<Observer> snapshot;
    // The map is sorted by id, which is the order of adding. An observer removed during the round
    // still gets this call; one added waits for the next.
    for (const auto& entry : observers)
        snapshot.push_back(entry.second);
    for (const Observer& observer : snapshot) {
        // Calling an empty function would throw.
        if (observer)
            observer();
    }
}

} // namespace e2d
