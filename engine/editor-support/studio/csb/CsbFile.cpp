/*
 * Turns raw bytes into flatbuffers roots, handing one out only after the verifier has accepted the
 * buffer. Both entry points turn away null, empty and oversized input first, then verify with a
 * table budget scaled to the buffer's size. The returned root points into the caller's bytes, so
 * those must outlive it.
 */
#include "editor-support/studio/csb/CsbFile.h"

#include "base/Log.h"

#include <algorithm>

namespace studio {

flatbuffers::Verifier::Options CsbFile::verifierOptions(std::size_t size)
{
    flatbuffers::Verifier::Options options;
    options.max_depth = kMaxDepth;
    // A 4096-byte buffer gets 64 + 4096 / 4 = 1088 table visits; from 3999744 bytes upward the
    // budget stays at 1000000.
    options.max_tables =
        static_cast<flatbuffers::uoffset_t>(std::min<std::size_t>(kMaxTables, kMinTables + size / kBytesPerTable));
    options.check_alignment = true;
    return options;
}

const csb::CsbRoot* CsbFile::layoutRoot(const unsigned char* bytes, std::size_t size, const std::string& what)
{
    if (!bytes || size == 0) {
        e2d::log("layout '%s': empty buffer", what.c_str());
        return nullptr;
    }
    // Tested before the verifier is built, because flatbuffers offsets cannot address a buffer
    // this large.
    if (size >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        e2d::log("layout '%s': %zu bytes is beyond the format's size", what.c_str(), size);
        return nullptr;
    }
    flatbuffers::Verifier verifier(bytes, size, verifierOptions(size));
    if (!csb::VerifyCsbRootBuffer(verifier)) {
        e2d::log("layout '%s': not a well-formed .csb buffer", what.c_str());
        return nullptr;
    }
    return csb::GetCsbRoot(bytes);
}

const csb::LanguageFileRoot* CsbFile::languageRoot(const unsigned char* bytes, std::size_t size,
                                                   const std::string& what)
{
    if (!bytes || size == 0 || size >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        e2d::log("language file '%s': empty or oversized", what.c_str());
        return nullptr;
    }
    flatbuffers::Verifier verifier(bytes, size, verifierOptions(size));
    if (!csb::VerifyLanguageFileRootBuffer(verifier)) {
        e2d::log("language file '%s': not a well-formed language buffer", what.c_str());
        return nullptr;
    }
    return csb::GetLanguageFileRoot(bytes);
}

} // namespace studio
