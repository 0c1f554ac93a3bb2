/*
 * Implements the device services for Linux, which mostly forward or record. Accelerometer settings
 * go to the shared CCAccelerometerDispatcher and text drawing goes to DeviceTextRenderer.
 * Screen-on and vibration requests are logged and kept in file-level variables that the getters
 * read back.
 */
#include "platform/Device.h"

#include "base/Log.h"
#include "platform/linux/CCAccelerometerDispatcher.h"
#include "platform/linux/DeviceTextRenderer.h"

#include <cerrno>
#include <cstdlib>

namespace e2d {

namespace {

// A negative value means not computed yet. getDPI() reads the environment once and keeps the
// result, while computeDPI() reads it on each call.
int g_deviceDPI = -1;
bool g_deviceKeepScreenOn = false;
int g_deviceVibrations = 0;

} // namespace

int Device::computeDPI()
{
    const char* setting = std::getenv("E2D_SCREEN_DPI");
    if (!setting || !*setting)
        return kDefaultDPI;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(setting, &end, 10);
    // The whole string must be a number: "96" is accepted, but "96dpi" stops at 'd' and is
    // refused. errno is cleared beforehand because strtol sets it on overflow and does not reset
    // it on success.
    if (errno != 0 || *end != '\0' || value < 1 || value > 10000) {
        log("Device: E2D_SCREEN_DPI \"%s\" refused (a whole number 1..10000); using %d", setting, kDefaultDPI);
        return kDefaultDPI;
    }
    return static_cast<int>(value);
}

int Device::getDPI()
{
    if (g_deviceDPI < 0)
        g_deviceDPI = computeDPI();
    return g_deviceDPI;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    CCAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    CCAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(interval);
}

void Device::setKeepScreenOn(bool value)
{
    g_deviceKeepScreenOn = value;
    log("Device::setKeepScreenOn(%s): recorded only; this platform has no screen saver to hold off",
        value ? "true" : "false");
}

bool Device::isKeepScreenOn()
{
    return g_deviceKeepScreenOn;
}

void Device::vibrate(float duration)
{
    ++g_deviceVibrations;
    log("Device::vibrate(%.2f s): this platform has nothing to vibrate", static_cast<double>(duration));
}

int Device::getVibrationCount()
{
    return g_deviceVibrations;
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, int alignment, int& width,
                                   int& height, bool& hasPremultipliedAlpha)
{
    return DeviceTextRenderer::render(text, textDefinition, alignment, width, height, hasPremultipliedAlpha);
}

} // namespace e2d
