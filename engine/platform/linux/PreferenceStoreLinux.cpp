/*
 * Places the preference file in the writable directory and the older XML document in the cache
 * directory.
 */
#include "platform/PreferenceStore.h"

#include "platform/linux/FileUtilsLinux.h"

namespace e2d {

std::string PreferenceStore::defaultPath()
{
    return FileUtilsLinux::defaultWritablePath() + "UserDefault.prefs";
}

std::string PreferenceStore::legacyDocumentPath()
{
    return FileUtilsLinux::cachePath() + "UserDefault.xml";
}

} // namespace e2d
