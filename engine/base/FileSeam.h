#pragma once
// What the foundation needs of the file system, which lives above it: the
// legacy containers' file-reading factories (__String, __Array) read through
// this seam. The platform's FileUtils installs an answer the first time it
// is made (see Seam.h); without one those factories read nothing and say so
// in the log. Names go through the file system's search paths as given.
// The calls come from any thread the caller is on (the __Array variant made
// for worker threads included); the file system's own rules apply.

#include "base/Seam.h"
#include "base/Value.h"

#include <string>

namespace e2d {

class FileSeam : public Seam<FileSeam> {
public:
    virtual ~FileSeam() = default;

    // The whole file as text; empty when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename) = 0;
    // The file's property-list array; empty when it cannot be read.
    virtual ValueVector getValueVectorFromFile(const std::string& filename) = 0;
};

} // namespace e2d
