#pragma once
// The localisation manager the widget readers use.

namespace studio {

class ILocalizationManager;

class LocalizationRegistry {
public:
    // The binary-file manager singleton.
    static ILocalizationManager* currentManager();
};

} // namespace studio
