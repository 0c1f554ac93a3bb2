/*
 * Reports model, system version and machine from a new uname() call each time; if that fails the
 * fields are zeroed, so the model falls back to "Linux" and the others are empty.
 */
#include "platform/DeviceInfo.h"

#include <sys/utsname.h>

namespace e2d {

namespace {

struct utsname deviceInfoUname()
{
    struct utsname name {};
    if (uname(&name) != 0)
        name = {};
    return name;
}

} // namespace

std::string DeviceInfo::getModel()
{
    const std::string model = deviceInfoUname().sysname;
    return model.empty() ? "Linux" : model;
}

std::string DeviceInfo::getSystemVersion()
{
    return deviceInfoUname().release;
}

std::string DeviceInfo::getMachine()
{
    return deviceInfoUname().machine;
}

} // namespace e2d
