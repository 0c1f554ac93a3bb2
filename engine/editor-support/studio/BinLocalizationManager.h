#pragma once
// The localisation manager over language files in the flatbuffers form: a
// list of key and value strings. A file that is missing or not a valid
// language buffer leaves the table empty. Main thread only.

#include "editor-support/studio/ILocalizationManager.h"

#include <string>
#include <unordered_map>

namespace studio {

class BinLocalizationManager : public ILocalizationManager {
public:
    // Made on first use; lives until the process ends.
    static BinLocalizationManager* getInstance();

    ~BinLocalizationManager() override = default;

    bool loadLanguageFile(const std::string& fileName) override;
    std::string localizedText(const std::string& key) override;

private:
    BinLocalizationManager();

    std::unordered_map<std::string, std::string> _languageData;
};

} // namespace studio
