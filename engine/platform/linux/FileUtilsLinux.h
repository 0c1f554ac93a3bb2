#pragma once
// The file system on Linux. The application bundle becomes a resource root
// folder (default "res/", the program may pass another before the first
// getInstance); relative lookups resolve below it. The writable path follows
// the XDG base directories: $E2D_WRITABLE_PATH when set (tests), else
// $XDG_DATA_HOME/<app>/, else ~/.local/share/<app>/.

#include "platform/FileUtils.h"

#include <string>

namespace e2d {

class FileUtilsLinux : public FileUtils {
public:
    // Takes effect for instances created afterwards. A relative root is made
    // absolute against the working directory at that time.
    static void setResourceRoot(const std::string& root);
    static std::string getResourceRoot();
    // Folder name below the XDG directories (default "e2d-client").
    static void setApplicationName(const std::string& name);
    static const std::string& getApplicationName();
    // The writable path without any override, created on demand; ends with "/".
    static std::string defaultWritablePath();
    // $XDG_CACHE_HOME/<app>/ (else ~/.cache/<app>/); not created.
    static std::string cachePath();

    // The root this instance resolves relative names against (absolute, ends with "/").
    const std::string& resourceRoot() const { return _resourceRoot; }

    std::string getWritablePath() const override;
    std::string pathBelowResourceRoot(const std::string& fullPath) const override;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* bytes, int size) override;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    friend class FileUtils;
    FileUtilsLinux();

    bool platformFileExists(const std::string& path) const override;
    std::string pathInDirectory(const std::string& directory, const std::string& filename) const override;
    std::string resolveInDirectory(const std::string& directory, const std::string& filename) const override;
    void dropNullValuesFromMap(ValueMap& map) const override;
    void dropNullValuesFromVector(ValueVector& vector) const override;

private:
    std::string _resourceRoot;
};

} // namespace e2d
