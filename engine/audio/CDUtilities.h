#pragma once
// Resolves the sound layer's relative file names against the resource root
// (the place the application's bundled files live on this platform).

#include <string>

class CDUtilities {
public:
    // An absolute path comes back unchanged; a relative one becomes the path
    // below the resource root when that file exists, else stays as given.
    // An empty path stays empty (its load then fails).
    static std::string fullPathFromRelativePath(const std::string& relativePath);
};
