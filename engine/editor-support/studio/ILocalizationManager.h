#pragma once
// A source of localised texts: layouts that mark a text as localised store a
// key, and the widget readers ask the current manager for the text to show.

#include <string>

namespace studio {

class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    // Replaces the table with the file's items; true when the file held at
    // least one item.
    virtual bool loadLanguageFile(const std::string& fileName) = 0;
    // The text stored for the key, or the key itself.
    virtual std::string localizedText(const std::string& key) = 0;
};

} // namespace studio
