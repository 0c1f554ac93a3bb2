#pragma once
// Reads skeleton data from its binary form (format 3.8), making attachments
// through an attachment loader.
//
// The binary form holds what the JSON form holds, with bones, slots,
// constraints, skins and events named by their index and numbers as
// big-endian 32-bit floats; counts and indices are variable-length integers
// (seven bits a byte, low first); strings are a length + 1 (0: none) and
// their UTF-8 bytes. The bytes are read straight into skeleton data, each
// piece checked by the SkeletonBuilder the JSON reader also uses, so both
// forms are checked alike. Every count is held to the bytes left before
// anything is made for it. A count past the end of the input, a
// variable-length integer of more than five bytes or out of range, an
// unknown attachment, timeline or curve kind, a name index out of range, a
// missing bone, a constraint chasing itself or a file of a later format
// version (4 or more, whose header differs) refuses the file whole with one
// log line (getError() keeps the reason).

#include <cstddef>
#include <string>

namespace spine {

class AttachmentLoader;
class SkeletonData;

class SkeletonBinary {
public:
    static constexpr std::size_t kMaxFileBytes = 32u << 20;

    explicit SkeletonBinary(AttachmentLoader* loader) : _loader(loader) {}

    // Multiplies every length and position read (not scales or angles).
    void setScale(float scale) { _scale = scale; }
    float getScale() const { return _scale; }

    // Through the host's file hook. The caller owns the result.
    SkeletonData* readSkeletonDataFile(const std::string& path);
    // source names the data in the log line.
    SkeletonData* readSkeletonData(const unsigned char* bytes, std::size_t length,
                                   const std::string& source = "skeleton data");

    const std::string& getError() const { return _error; }

    // Whether the bytes open as a binary skeleton file of any version does
    // (its hash and version), for readers of other forms to say what they
    // were given.
    static bool looksBinary(const unsigned char* bytes, std::size_t length);

private:
    AttachmentLoader* _loader;
    float _scale = 1.0f;
    std::string _error;
};

} // namespace spine
