/*
 * Looks for a relative name below the resource root and hands back the joined path, or the name as
 * given when the root is unknown or stat finds no regular file there.
 */
#include "audio/CDUtilities.h"

#include "platform/FileUtils.h"

#include <sys/stat.h>

std::string CDUtilities::fullPathFromRelativePath(const std::string& relativePath)
{
    if (relativePath.empty() || relativePath[0] == '/')
        return relativePath;
    e2d::FileUtils* fileUtils = e2d::FileUtils::getInstance();
    if (!fileUtils)
        return relativePath;
    std::string root = fileUtils->getDefaultResourceRootPath();
    if (root.empty())
        return relativePath;
    if (root.back() != '/')
        root.push_back('/');
    const std::string candidate = root + relativePath;
    struct stat info {};
    // A directory of that name does not count as found.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return candidate;
    return relativePath;
}
