/*
 * Fills a key-to-text table from a language buffer and answers lookups from it. Each load replaces
 * the former table, and the texts are copied out because the file's bytes are released when the
 * load returns.
 */
#include "editor-support/studio/BinLocalizationManager.h"

#include "base/Data.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "platform/FileUtils.h"

namespace studio {

BinLocalizationManager* BinLocalizationManager::getInstance()
{
    static BinLocalizationManager manager;
    return &manager;
}

BinLocalizationManager::BinLocalizationManager()
{
    _languageData.max_load_factor(1.0f);
}

bool BinLocalizationManager::loadLanguageFile(const std::string& fileName)
{
    // Cleared before the file is read, so a failed load does not leave the former language in
    // place.
    _languageData.clear();
    const e2d::Data data = e2d::FileUtils::getInstance()->getDataFromFile(fileName);
    if (data.getSize() <= 0) {
        return false;
    }
    const csb::LanguageFileRoot* root =
        CsbFile::languageRoot(data.getBytes(), static_cast<std::size_t>(data.getSize()), fileName);
    const auto* entries = root ? root->entries() : nullptr;
    if (!entries || entries->size() == 0) {
        return false;
    }
    for (const csb::LanguageEntry* entry : *entries) {
        const std::string key = CsbFile::text(entry->key());
        if (!key.empty()) {
            // When a key occurs twice, the later entry wins.
            _languageData[key] = CsbFile::text(entry->value());
        }
    }
    return true;
}

std::string BinLocalizationManager::localizedText(const std::string& key)
{
    auto found = _languageData.find(key);
    // An unknown key comes back unchanged.
    return found == _languageData.end() ? key : found->second;
}

} // namespace studio
