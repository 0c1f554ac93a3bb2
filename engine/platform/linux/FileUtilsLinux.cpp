/*
 * Resolves file names against a resource root, works out the writable and cache folders, and reads
 * property lists into value containers. Two process-wide settings feed it: the constructor copies
 * the root, made absolute, into the instance, while the application name is read afresh each time
 * a path is built. A lookup builds a candidate path with pathInDirectory and then tests it on
 * disk. A property list that cannot be read, does not parse or has the wrong root type gives an
 * empty container, so callers cannot tell these cases from an empty list.
 */
#include "platform/linux/FileUtilsLinux.h"

#include "base/Log.h"
#include "platform/PropertyList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace {

std::string& resourceRootSetting()
{
    // Being local to the function, the string is built on the first call, so it is ready even for
    // code that runs during static initialisation.
    static std::string root = "res/";
    return root;
}

std::string& applicationNameSetting()
{
    static std::string name = "e2d-client";
    return name;
}

std::string linuxWithSlash(std::string path)
{
    // An empty path stays empty; adding the slash would turn it into "/", the file system's root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Works on the text alone: ".." and symbolic links are left as they are. In /opt/game both "res/"
// and "./res/" become "/opt/game/res/".
std::string absoluteFromWorkingDirectory(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    // getcwd fails when the folder has been removed or its name does not fit the buffer; the path
    // then stays relative.
    if (!::getcwd(cwd, sizeof(cwd)))
        return path;
    std::string base = linuxWithSlash(cwd);
    if (path.empty() || path == "." || path == "./")
        return base;
    return base + (path.compare(0, 2, "./") == 0 ? path.substr(2) : path);
}

// An XDG variable counts only when it holds an absolute path.
std::string xdgDirectory(const char* variable, const char* homeFallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return linuxWithSlash(value);
    const char* home = std::getenv("HOME");
    // An unset or relative HOME falls back to /tmp, so the result is absolute in every case.
    // homeFallback has to bring its own trailing slash.
    if (!home || home[0] != '/')
        home = "/tmp";
    return linuxWithSlash(home) + homeFallback;
}

bool linuxPathExists(const std::string& path)
{
    // stat follows symbolic links, so a dangling link counts as missing, and a folder counts as
    // existing just as a file does.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

FileUtils* FileUtils::createPlatformInstance()
{
    return new FileUtilsLinux();
}

void FileUtilsLinux::setResourceRoot(const std::string& root)
{
    resourceRootSetting() = root;
}

std::string FileUtilsLinux::getResourceRoot()
{
    return resourceRootSetting();
}

void FileUtilsLinux::setApplicationName(const std::string& name)
{
    applicationNameSetting() = name;
}

const std::string& FileUtilsLinux::getApplicationName()
{
    return applicationNameSetting();
}

std::string FileUtilsLinux::defaultWritablePath()
{
    std::string path;
    const char* overridePath = std::getenv("E2D_WRITABLE_PATH");
    // A variable set to an empty string counts as unset.
    if (overridePath && overridePath[0] != '\0')
        path = linuxWithSlash(absoluteFromWorkingDirectory(overridePath));
    else
        path = xdgDirectory("XDG_DATA_HOME", ".local/share/") + getApplicationName() + "/";
    // The platform's document folder always exists; ours is made on first use.
    std::string prefix;
    // Makes each parent in turn, since mkdir creates one level only. "/a/b/" gives "/a", "/a/b"
    // and "/a/b/"; starting at 1 skips the empty prefix before the leading slash.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            prefix = path.substr(0, i);
            // EEXIST is the normal result for the levels already there. After any other error the
            // deeper levels cannot succeed, so the loop stops, but the path is still returned.
            if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
                log("cannot create writable folder '%s': %s", prefix.c_str(), std::strerror(errno));
                break;
            }
        }
    }
    return path;
}

std::string FileUtilsLinux::cachePath()
{
    return xdgDirectory("XDG_CACHE_HOME", ".cache/") + getApplicationName() + "/";
}

FileUtilsLinux::FileUtilsLinux() : _resourceRoot(linuxWithSlash(absoluteFromWorkingDirectory(resourceRootSetting()))) {}

std::string FileUtilsLinux::getWritablePath() const
{
    // A path set on the instance is returned as it is, without creating folders; otherwise each
    // call goes through the environment and the mkdir loop again.
    if (!_writablePath.empty())
        return _writablePath;
    return defaultWritablePath();
}

std::string FileUtilsLinux::pathBelowResourceRoot(const std::string& fullPath) const
{
    // The size must be strictly greater, so the root itself is not cut to an empty name. With root
    // "/opt/game/res/", "/opt/game/res/ui/a.png" gives "ui/a.png".
    if (fullPath.size() > _resourceRoot.size() && fullPath.compare(0, _resourceRoot.size(), _resourceRoot) == 0)
        return fullPath.substr(_resourceRoot.size());
    return FileUtils::pathBelowResourceRoot(fullPath);
}

bool FileUtilsLinux::platformFileExists(const std::string& path) const
{
    if (path.empty())
        return false;
    if (path[0] == '/')
        return linuxPathExists(path);
    return linuxPathExists(_resourceRoot + path);
}

std::string FileUtilsLinux::pathInDirectory(const std::string& directory, const std::string& filename) const
{
    // An absolute directory is joined as it stands, so it must already end with a slash; a
    // relative one gets its slash below.
    if (!directory.empty() && directory[0] == '/')
        return directory + filename;
    // Stands in for the bundle's resource lookup: a file name below the root.
    if (filename.empty())
        return "";
    return _resourceRoot + linuxWithSlash(directory) + filename;
}

std::string FileUtilsLinux::resolveInDirectory(const std::string& directory, const std::string& filename) const
{
    const std::string path = pathInDirectory(directory, filename);
    return !path.empty() && linuxPathExists(path) ? path : "";
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename)
{
    Data data = getDataFromFile(filename);
    if (data.isNull())
        return ValueMap();
    Value root;
    if (!PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()), root,
                             filename))
        return ValueMap();
    if (root.getType() != Value::Type::MAP)
        return ValueMap();
    return std::move(root.asValueMap());
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* bytes, int size)
{
    Value root;
    // The size is tested first because a negative one would turn into a huge size_t.
    if (size <= 0 || !PropertyList::parse(bytes, static_cast<size_t>(size), root))
        return ValueMap();
    if (root.getType() != Value::Type::MAP)
        return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return ValueVector();
    Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull() || !PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()),
                                              static_cast<size_t>(data.getSize()), root, fullPath))
        return ValueVector();
    if (root.getType() != Value::Type::VECTOR)
        return ValueVector();
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    return writeValueMapToFile(dict, fullPath);
}

// Edits the map in place and descends into nested containers. An inner map that ends up empty is
// kept, as its own null test ran before the descent.
void FileUtilsLinux::dropNullValuesFromMap(ValueMap& map) const
{
    for (auto it = map.begin(); it != map.end();) {
        Value& v = it->second;
        if (v.isNull()) {
            // erase already returns the next entry, so the increment at the end must be skipped.
            it = map.erase(it);
            continue;
        }
        if (v.getType() == Value::Type::MAP)
            dropNullValuesFromMap(v.asValueMap());
        else if (v.getType() == Value::Type::VECTOR)
            dropNullValuesFromVector(v.asValueVector());
        ++it;
    }
}

void FileUtilsLinux::dropNullValuesFromVector(ValueVector& vector) const
{
    for (auto it = vector.begin(); it != vector.end();) {
        if (it->isNull()) {
            // Later elements move down, so indices change: [1, null, 2] becomes [1, 2].
            it = vector.erase(it);
            continue;
        }
        if (it->getType() == Value::Type::MAP)
            dropNullValuesFromMap(it->asValueMap());
        else if (it->getType() == Value::Type::VECTOR)
            dropNullValuesFromVector(it->asValueVector());
        ++it;
    }
}

} // namespace e2d
