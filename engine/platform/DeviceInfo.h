#pragma once
// What the device says about itself: its model name, the operating system's
// version, the machine identifier and the identifier of this installation
// for the game's vendor. Main thread only (the vendor identifier lives in
// the preferences).
//
// Linux: the model is the kernel's name ("Linux"), the version its release,
// the machine the hardware name ("x86_64"), all from uname; the vendor
// identifier is a random UUID made on first use and kept in UserDefault.

#include <string>

namespace e2d {

class DeviceInfo {
public:
    static std::string getModel();
    static std::string getSystemVersion();
    static std::string getMachine();
    // Upper-case UUID text, stable across runs while the preferences last.
    static std::string getVendorIdentifier();

    // The UserDefault key of the vendor identifier.
    static constexpr const char* kVendorIdentifierKey = "e2d.vendor_identifier";
    // Whether the text is a UUID in its 36-character form.
    static bool isUuidText(const std::string& text);
    // A new random (version 4) UUID.
    static std::string makeUuid();
};

} // namespace e2d
