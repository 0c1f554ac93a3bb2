/*
 * Hands out the BinLocalizationManager singleton as an ILocalizationManager, so callers depend
 * only on the interface.
 */
#include "editor-support/studio/LocalizationRegistry.h"

#include "editor-support/studio/BinLocalizationManager.h"

namespace studio {

ILocalizationManager* LocalizationRegistry::currentManager()
{
    return BinLocalizationManager::getInstance();
}

} // namespace studio
