#pragma once
// Checked access to .csb buffers and language files, which arrive from
// outside: every buffer passes the flatbuffers verifier before any field is
// read. The layout tree is verified with its options tables left opaque;
// whoever reads an options table verifies it with the same verifier
// (NodeReaderProtocol::verifyOptionsTable).

#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/LanguageFile_generated.h"

#include <cstddef>
#include <string>

namespace studio {

class CsbFile {
public:
    // Deeper than any layout an editor writes (about two tables a level),
    // shallow enough for the recursive tree walk.
    static constexpr unsigned int kMaxDepth = 256;
    // Tables a file may hold; bounds the work one file can cause.
    static constexpr unsigned int kMaxTables = 1000000;

    // The verifier options used for every studio buffer.
    static flatbuffers::Verifier::Options verifierOptions();

    // The root of a verified layout buffer, or null with one log line naming
    // `what` (a file name) when the bytes are not a well-formed layout.
    static const csb::CsbRoot* layoutRoot(const unsigned char* bytes, std::size_t size, const std::string& what);

    // The root of a verified language file, or null with one log line.
    static const csb::LanguageFileRoot* languageRoot(const unsigned char* bytes, std::size_t size,
                                                     const std::string& what);

    // Text of a string field; absent reads as empty.
    static std::string text(const flatbuffers::String* value) { return value ? value->str() : std::string(); }
};

} // namespace studio
