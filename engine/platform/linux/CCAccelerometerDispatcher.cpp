/*
 * Turns fed motion samples into acceleration events for the director's event dispatcher. A sample
 * passes the enabled check, then the interval check against the last accepted time stamp, is
 * rotated for the screen orientation and is dispatched synchronously. The shared instance holds
 * all the state, so settings made through it affect the next sample.
 */
#include "platform/linux/CCAccelerometerDispatcher.h"

#include "base/Log.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventDispatcher.h"
#include "platform/PlatformDirectorSeam.h"

#include <cmath>

namespace e2d {

// Samples fed from a fixed-step clock land a hair short of the interval
// (0.04 - 0.02 < 0.02 in doubles); they still count as on time.
static constexpr double kAccelerometerTimeSlack = 1e-9;

CCAccelerometerDispatcher* CCAccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    static CCAccelerometerDispatcher shared;
    return &shared;
}

void CCAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled)
{
    // Only the change from off to on lets the next sample through at once; enabling twice keeps
    // the current interval running.
    if (isEnabled && !_enabled)
        _delivered = false;
    _enabled = isEnabled;
}

void CCAccelerometerDispatcher::setAccelerometerInterval(float interval)
{
    if (!std::isfinite(interval) || interval < 0.0f) {
        log("CCAccelerometerDispatcher: interval %f refused (seconds, not negative)", static_cast<double>(interval));
        return;
    }
    _interval = static_cast<double>(interval);
}

bool CCAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp)
{
    if (!_enabled)
        return false;
    // A time stamp earlier than the last accepted one gives a negative difference, so that sample
    // is dropped as well.
    if (_delivered && timestamp - _lastDelivered < _interval - kAccelerometerTimeSlack)
        return false;
    _delivered = true;
    _lastDelivered = timestamp;

    _acceleration.x = x;
    _acceleration.y = y;
    _acceleration.z = z;
    _acceleration.timestamp = timestamp;
    // The turns read the parameters, not the fields being overwritten. For kLandscapeRight, x 0.5
    // and y -1 become x 1 and y 0.5.
    switch (_orientation) {
    case kPortrait:
        break;
    case kPortraitUpsideDown:
        _acceleration.x = -y;
        _acceleration.y = -x;
        break;
    case kLandscapeRight:
        _acceleration.x = -y;
        _acceleration.y = x;
        break;
    case kLandscapeLeft:
        _acceleration.x = y;
        _acceleration.y = -x;
        break;
    default:
        log("CCAccelerometerDispatcher: unknown orientation (%d)", _orientation);
        break;
    }

    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher)
        return false;
    EventAcceleration event(_acceleration);
    dispatcher->dispatchEvent(&event);
    return true;
}

} // namespace e2d
